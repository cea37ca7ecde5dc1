// The panel the game's short notices share. It closes by itself after a few seconds or at a touch
// that begins on the panel, and neither dims the window nor blocks touches outside the panel. Each
// notice gives its message and a Style, which also says where it lies:
// - at the bottom: the light panel rising from the bottom edge (over the menu bar), the save-error
//   notice's look;
// - in the strip: a dark band across the table's free strip between the pyramid's bottom row and
//   the stock row, where no card and no button lies at any card size, so the notice hides nothing
//   on the table. Over a dialog the strip lies on the dialog's controls: a notice there passes every
//   touch on (Style::passTouchOn).
#pragma once

#include <string>

#include "felt/base/Geometry.h"
#include "felt/base/Ref.h"
#include "felt/event/EventListener.h"
#include "felt/scene/Layer.h"

namespace felt {
class Label;
}  // namespace felt

class TimedNotice : public felt::Layer {
public:
    ~TimedNotice() override;

    // While open (null once closed): the layer holding panel and message, the panel (the bottom
    // panel's image or the strip's band), the message.
    felt::Layer* getContent() const { return content_; }
    felt::Node* getPanel() const { return panel_; }
    felt::Label* getMessage() const { return message_; }

    // The table's free strip in design points for cards drawn at `cardScaleY` (the settings' card
    // height): from the top of the stock row's cards to the bottom of the pyramid's last row, less a
    // point on each side. Full window width.
    static felt::Rect tableStrip(float cardScaleY);
    // The strip for the card height the settings hold now.
    static felt::Rect tableStrip();

protected:
    enum class Place { BOTTOM, STRIP };

    struct Style {
        Place place = Place::BOTTOM;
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
        // true: a dialog that opens after the notice (anywhere in its parent) closes it, so the notice
        // never lies over a dialog it was not shown for.
        bool yieldToDialogs = false;
    };

    TimedNotice() = default;

    // `message` is UTF-8 and may hold line breaks.
    bool initNotice(const std::string& message, const Style& style);

    // Removes the content and then the emptied notice itself; nothing when it is already closed.
    void close();

    void onEnter() override;

private:
    // The dialogs open in the notice's parent, nested ones included.
    int openDialogs() const;

    felt::Layer* content_ = nullptr;  // child, until closed
    felt::Node* panel_ = nullptr;     // child of content_
    felt::Label* message_ = nullptr;  // child of content_
    felt::RefPtr<felt::TouchListener> touchListener_;
    bool yieldToDialogs_ = false;
    int dialogsBefore_ = -1;  // the dialogs open when the notice came (or fewer since), -1 until then
};
