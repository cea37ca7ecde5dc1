/*
 * Fills in the style of a timed strip notice with centred lines and leaves the building of the
 * band to initNotice.
 */
#include "ui/NoticePopup.h"

NoticePopup* NoticePopup::create(const std::string& message) {
    return felt::createAutoreleased(new NoticePopup, message);
}

bool NoticePopup::init(const std::string& message) {
    Style style;
    style.place = Place::STRIP;
    style.showSeconds = kShowSeconds;
    style.fontSize = 22;
    style.centreLines = true;
    style.passTouchOn = true;
    style.yieldToDialogs = true;
    return initNotice(message, style);
}
