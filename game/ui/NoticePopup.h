// A short notice with one message: a band across the table's free strip (between the pyramid and the
// stock row, where it hides no card and no button), gone after 3.0 s or at a touch that begins on it.
// It takes no touch: one begun on the band closes it and still reaches what lies beneath (over a
// dialog, the dialog's control there). A dialog opened after it closes it. Used by the extras (a
// refused deal code, a copied one) and by anything else that only has to tell the player something.
#pragma once

#include <string>

#include "ui/TimedNotice.h"

class NoticePopup : public TimedNotice {
public:
    static constexpr float kShowSeconds = 3.0f;
    // Where its owner puts it among the game layer's children: above the dialogs open when it comes
    // (the settings that copied a code) and the keyboard's focus ring, so nothing covers the message.
    static constexpr int Z_ORDER = 160;

    // `message` is UTF-8 and may hold line breaks.
    static NoticePopup* create(const std::string& message);

    bool init(const std::string& message);

protected:
    NoticePopup() = default;

private:
    using Layer::init;
};
