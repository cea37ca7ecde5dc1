/*
 * Chooses one of two captions by whether memory ran out and passes it to initNotice with a style
 * that sets just the display time, so the other style fields keep their defaults.
 */
#include "ui/SaveErrorPopup.h"

#include "ui/Captions.h"

SaveErrorPopup* SaveErrorPopup::create(const felt::Language& language, const bool& outOfMemory) {
    return felt::createAutoreleased(new SaveErrorPopup, language, outOfMemory);
}

bool SaveErrorPopup::init(const felt::Language& language, const bool& outOfMemory) {
    const bool japanese = language == felt::Language::JAPANESE;
    Style style;
    style.showSeconds = kShowSeconds;
    return initNotice(
        caption(outOfMemory ? Caption::CARD_BACK_SAVE_FAILED_OUT_OF_MEMORY : Caption::CARD_BACK_SAVE_FAILED,
                japanese),
        style);
}
