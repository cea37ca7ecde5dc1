// The panel the game's short notices share: it rises from the bottom edge with a message and closes
// by itself after a few seconds or at a touch that begins on the panel. It neither dims the window
// nor blocks touches outside its panel. Each notice gives its message and a Style.
#pragma once

#include <string>

#include "felt/base/Ref.h"
#include "felt/event/EventListener.h"
#include "felt/scene/Layer.h"

namespace felt {
class Label;
class Sprite;
}  // namespace felt

class TimedNotice : public felt::Layer {
public:
    ~TimedNotice() override;

    // While open (null once closed): the layer holding panel and message, the panel, the message.
    felt::Layer* getContent() const { return content_; }
    felt::Sprite* getPanel() const { return panel_; }
    felt::Label* getMessage() const { return message_; }

protected:
    struct Style {
        float showSeconds = 3.0f;
        float fontSize = 32;       // points
        float textWidth = 0;       // points: a wider message is scaled down to it; 0 for no limit
        bool centreLines = false;  // centres the lines of a message of several lines
        // false: a touch begun on the panel is taken and closes the notice when it ends;
        // true: it closes the notice at once and still reaches what lies beneath.
        bool passTouchOn = false;
        // true: the closing timer is a scheduled callback rather than an action, so the table counts
        // as at rest while the notice shows.
        bool restingTimer = false;
    };

    TimedNotice() = default;

    // `message` is UTF-8 and may hold line breaks.
    bool initNotice(const std::string& message, const Style& style);

    // Removes the content and then the emptied notice itself; nothing when it is already closed.
    void close();

private:
    felt::Layer* content_ = nullptr;  // child, until closed
    felt::Sprite* panel_ = nullptr;   // child of content_
    felt::Label* message_ = nullptr;  // child of content_
    felt::RefPtr<felt::TouchListener> touchListener_;
};
