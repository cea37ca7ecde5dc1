// A short notice with one message, in the look of the save-error notice: a panel rising from the
// bottom edge, closed by a touch that begins on it or by itself after 3.0 s. It neither dims the
// window nor blocks touches outside its panel. Used by the extras (a refused deal code, a copied
// one) and by anything else that only has to tell the player something.
#pragma once

#include <string>

#include "ui/TimedNotice.h"

class NoticePopup : public TimedNotice {
public:
    static constexpr float kShowSeconds = 3.0f;
    // Where its owner puts it among the game layer's children: above the dialogs and the keyboard's
    // focus ring, so nothing covers the message.
    static constexpr int Z_ORDER = 160;

    // `message` is UTF-8 and may hold line breaks.
    static NoticePopup* create(const std::string& message);

    bool init(const std::string& message);

protected:
    NoticePopup() = default;

private:
    using Layer::init;
};
