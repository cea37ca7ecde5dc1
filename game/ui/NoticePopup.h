// A short notice with one message, in the look of the save-error notice: a panel rising from the
// bottom edge, closed by a touch that begins on it or by itself after 3.0 s. It neither dims the
// window nor blocks touches outside its panel. Used by the extras (a refused deal code, a copied
// one) and by anything else that only has to tell the player something.
#pragma once

#include <string>

#include "felt/base/Ref.h"
#include "felt/event/EventListener.h"
#include "felt/scene/Layer.h"

namespace felt {
class Label;
class Sprite;
}  // namespace felt

class NoticePopup : public felt::Layer {
public:
    static constexpr float kShowSeconds = 3.0f;
    // Where its owner puts it among the game layer's children: above the dialogs and the keyboard's
    // focus ring, so nothing covers the message.
    static constexpr int Z_ORDER = 160;

    // `message` is UTF-8 and may hold line breaks.
    static NoticePopup* create(const std::string& message);
    ~NoticePopup() override;

    bool init(const std::string& message);

    // While open (null once closed).
    felt::Sprite* getPanel() const { return panel_; }
    felt::Label* getMessage() const { return message_; }

protected:
    NoticePopup() = default;

private:
    using Layer::init;
    void close();

    felt::Layer* content_ = nullptr;  // child, until closed
    felt::Sprite* panel_ = nullptr;   // child of content_
    felt::Label* message_ = nullptr;  // child of content_
    felt::RefPtr<felt::TouchListener> touchListener_;
};
