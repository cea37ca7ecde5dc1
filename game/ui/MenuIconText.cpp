#include "ui/MenuIconText.h"

#include "felt/scene/Label.h"
#include "felt/ui/Button.h"

namespace {
constexpr felt::Size kSize{128, 78};
constexpr float kIconZoom = 0.25f;
constexpr felt::Size kIconSize{48, 48};  // the size of every menu icon
constexpr felt::Vec2 kIconPosition{64, 50};
constexpr felt::Vec2 kCaptionPosition{64, 14};
constexpr float kCaptionFontSize = 16;
constexpr std::uint8_t kDisabledOpacity = 60;
const char* const kFont = "fonts/NotoSansCJKjp-Medium.otf";
}  // namespace

MenuIconText* MenuIconText::create(const std::string& icon, const std::string& caption) {
    return felt::createAutoreleased(new MenuIconText, icon, caption);
}

MenuIconText::~MenuIconText() {
    if (button) button->release();
    if (title) title->release();
}

bool MenuIconText::init(const std::string& icon, const std::string& caption) {
    if (!Layout::init()) return false;
    setTouchEnabled(true);
    setContentSize(kSize);

    felt::ui::Button* icoBtn = felt::ui::Button::create(icon);
    if (!icoBtn) return false;
    // An icon that cannot be read shows the placeholder at the icon's size: the control stays, a
    // player is never left without New Game (or Undo, Hint, Settings, Themes) over one file.
    if (!icoBtn->hasNormalImage()) icoBtn->setContentSize(kIconSize);
    icoBtn->setTouchEnabled(false);  // the whole widget takes the touches
    icoBtn->setZoomScale(kIconZoom);
    icoBtn->setPosition(kIconPosition);
    addChild(icoBtn, 1);
    setButton(icoBtn);

    felt::Label* label = felt::Label::createWithTTF(caption, kFont, kCaptionFontSize);
    if (!label) return false;
    label->getContentSize();  // lays the glyphs out before the first draw
    label->setPosition(kCaptionPosition);
    addChild(label, 2);
    setTitle(label);
    return true;
}

void MenuIconText::setEnabled(bool enabled) {
    Layout::setEnabled(enabled);
    const std::uint8_t opacity = enabled ? 255 : kDisabledOpacity;
    if (button) button->setOpacity(opacity);
    if (title) title->setOpacity(opacity);
}

void MenuIconText::onPressStateChangedToNormal() {
    Layout::onPressStateChangedToNormal();
    if (button) button->setHighlighted(false);
}

void MenuIconText::onPressStateChangedToPressed() {
    Layout::onPressStateChangedToPressed();
    if (button) button->setHighlighted(true);
}

void MenuIconText::setButton(felt::ui::Button* value) {
    felt::assignRetained(button, value);
}

void MenuIconText::setTitle(felt::Label* value) {
    felt::assignRetained(title, value);
}
