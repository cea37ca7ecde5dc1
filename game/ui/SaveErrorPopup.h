// The notice that saving a photo picked from the gallery failed: a panel rising from the bottom edge
// with the message, closed by a touch that begins on the panel or by itself after 3.0 s. It neither
// dims the window nor blocks touches outside its panel.
#pragma once

#include "felt/core/Application.h"
#include "ui/TimedNotice.h"

class SaveErrorPopup : public TimedNotice {
public:
    static constexpr float kShowSeconds = 3.0f;

    static SaveErrorPopup* create(const felt::Language& language, const bool& outOfMemory);

    bool init(const felt::Language& language, const bool& outOfMemory);

protected:
    SaveErrorPopup() = default;

private:
    using Layer::init;
};
