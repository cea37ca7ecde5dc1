#include "ui/NoWayBackNotice.h"

#include <cstdio>
#include <string>

#include "ui/Captions.h"

NoWayBackNotice* NoWayBackNotice::create(const felt::Language& language, const int& undos) {
    return felt::createAutoreleased(new NoWayBackNotice, language, undos);
}

std::string NoWayBackNotice::messageFor(bool japanese, int undos) {
    std::string text = caption(Caption::NO_WAY_BACK, japanese);
    if (undos == 0) {
        text += '\n';
        text += caption(Caption::NO_WAY_BACK_FROM_DEAL, japanese);
    } else if (undos == 1) {
        text += '\n';
        text += caption(Caption::NO_WAY_BACK_ONE_UNDO, japanese);
    } else if (undos > 1) {
        char line[256];
        std::snprintf(line, sizeof line, caption(Caption::NO_WAY_BACK_UNDOS, japanese), undos);
        text += '\n';
        text += line;
    }
    return text;
}

bool NoWayBackNotice::init(const felt::Language& language, const int& undos) {
    Style style;
    style.place = Place::STRIP;
    style.showSeconds = kShowSeconds;
    style.fontSize = 20;
    style.centreLines = true;
    style.passTouchOn = true;
    style.restingTimer = true;
    return initNotice(messageFor(language == felt::Language::JAPANESE, undos), style);
}
