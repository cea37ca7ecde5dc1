/*
 * Builds the message, has initNotice put it on a band, and adds a button to that band when there
 * is both something to run and an undo to make. The message and the button share the band's width:
 * fitMessage reads takeBackButton_ to find where the text must end, so init places the button
 * first and fits the text after it. setUndos swaps the text later and fits it again by the same
 * path.
 */
#include "ui/NoWayBackNotice.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "felt/core/Director.h"
#include "felt/scene/Label.h"
#include "felt/ui/Button.h"
#include "ui/Captions.h"

namespace {
const char* const kFont = "fonts/NotoSansCJKjp-Medium.otf";
// "Take me back": the dialogs' button colour, its text this far from the band's right end and from
// the lines beside it.
constexpr felt::Color3B kButtonColour{139, 195, 74};
constexpr float kButtonFontSize = 20;
constexpr float kButtonPadding = 12;
constexpr float kSide = 20;
constexpr float kGap = 8;
constexpr float kBandMargin = 2;
}  // namespace

NoWayBackNotice* NoWayBackNotice::create(const felt::Language& language, const int& undos,
                                         std::function<void()> takeBack) {
    return felt::createAutoreleased(new NoWayBackNotice, language, undos, std::move(takeBack));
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
        // One undo has a caption of its own, so this branch formats counts from 2 up. The caption
        // is the format string and must hold one conversion for an int; a line longer than 255
        // bytes is cut there.
        char line[256];
        std::snprintf(line, sizeof line, caption(Caption::NO_WAY_BACK_UNDOS, japanese), undos);
        text += '\n';
        text += line;
    }
    return text;
}

bool NoWayBackNotice::init(const felt::Language& language, const int& undos, std::function<void()> takeBack) {
    Style style;
    style.place = Place::STRIP;
    style.showSeconds = kShowSeconds;
    style.fontSize = 20;
    style.centreLines = true;
    style.passTouchOn = true;
    style.restingTimer = true;
    const bool japanese = language == felt::Language::JAPANESE;
    japanese_ = japanese;
    if (!initNotice(messageFor(japanese, undos), style)) return false;
    // The notice is complete without a button, so leaving here, or when the button cannot be made,
    // still counts as success.
    if (!takeBack || undos <= 0 || !getPanel()) return true;

    takeBack_ = std::move(takeBack);
    felt::ui::Button* button = felt::ui::Button::create();
    if (!button) return true;
    button->setTitleFontName(kFont);
    button->setTitleFontSize(kButtonFontSize);
    button->setTitleColor(kButtonColour);
    button->setTitleText(caption(Caption::TAKE_ME_BACK, japanese));
    const felt::Label* title = button->getTitleLabel();
    const felt::Size titleSize = title ? title->getContentSize() : felt::Size();  // also lays it out now
    const felt::Rect band = getPanel()->getBoundingBox();
    const float width = titleSize.width + 2 * kButtonPadding;
    button->setContentSize({width, band.size.height});
    button->setTag(TAKE_BACK_TAG);
    button->setZoomScale(0.2f);
    // The text, not the button, ends kSide from the band's end. A title 120 wide makes a button
    // 144 wide; on a band ending at 640 its centre is 560, so it spans 488 to 632 and its text 500
    // to 620.
    button->setPosition(band.getMaxX() - kSide - width * 0.5f + kButtonPadding, band.getMidY());
    button->addClickListener([this](felt::Ref*) {
        // Kept alive through the owner's answer, which may close this notice first.
        felt::RefPtr<NoWayBackNotice> self(this);
        // Taken out and cleared before it runs, so a second click during the answer finds nothing
        // to call.
        std::function<void()> answer = std::move(takeBack_);
        takeBack_ = nullptr;
        if (answer) answer();
        close();
    });
    getContent()->addChild(button);
    takeBackButton_ = button;

    // The lines move left, into what the button leaves of the band.
    fitMessage();
    return true;
}

void NoWayBackNotice::setUndos(int undos) {
    felt::Label* message = getMessage();
    if (!message) return;
    message->setString(messageFor(japanese_, undos));
    fitMessage();
}

void NoWayBackNotice::fitMessage() {
    felt::Label* message = getMessage();
    if (!message || !getPanel()) return;
    // As the band fits its lines (the text kSide from its ends and kBandMargin from its edges), left of
    // the button when there is one.
    const felt::Rect band = getPanel()->getBoundingBox();
    const float left = band.getMinX() + kSide;
    // With a button whose left edge is at 488, the text ends at 480; without one it ends kSide
    // before the band's end.
    const float right = takeBackButton_ ? takeBackButton_->getPositionX() -
                                              takeBackButton_->getContentSize().width * 0.5f - kGap
                                        : band.getMaxX() - kSide;
    const felt::Size size = message->getContentSize();
    float scale = 1;
    // The scale starts from 1 on each call, so repeated fits do not add up. Text 500 wide in a
    // room of 460 gets 0.92.
    if (size.width > right - left) scale = (right - left) / size.width;
    const float height = band.size.height - 2 * kBandMargin;
    // The height is tested after the width's scale is applied, so the text shrinks further only if
    // it is still too tall. The divisor is kept at 1 or more.
    if (size.height * scale > height) scale = height / std::max(size.height, 1.0f);
    message->setScale(scale);
    message->setPosition((left + right) * 0.5f, band.getMidY());
}
