#include "ui/NoticePopup.h"

NoticePopup* NoticePopup::create(const std::string& message) {
    return felt::createAutoreleased(new NoticePopup, message);
}

bool NoticePopup::init(const std::string& message) {
    Style style;
    style.showSeconds = kShowSeconds;
    return initNotice(message, style);
}
