/*
 * Draws a check box from up to five sprites added directly to the widget, backgrounds below check
 * marks. Loading them sets the size and centres them; refreshLook then derives which are visible
 * from selected_ and the widget's enabled and highlighted state. A click toggles the selection
 * through setSelected first and tells the listeners afterwards.
 */
#include "felt/ui/CheckBox.h"

#include "felt/scene/Sprite.h"

namespace felt::ui {

namespace {
constexpr int kBackgroundZ = -2;
constexpr int kCrossZ = -1;
}  // namespace

CheckBox::CheckBox() = default;

CheckBox* CheckBox::create(const std::string& background, const std::string& backgroundPressed,
                           const std::string& cross, const std::string& backgroundDisabled,
                           const std::string& crossDisabled) {
    return createAutoreleased(new CheckBox, background, backgroundPressed, cross, backgroundDisabled,
                              crossDisabled);
}

bool CheckBox::init() {
    return init("", "", "", "", "");
}

bool CheckBox::init(const std::string& background, const std::string& backgroundPressed,
                    const std::string& cross, const std::string& backgroundDisabled,
                    const std::string& crossDisabled) {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    loadTextures(background, backgroundPressed, cross, backgroundDisabled, crossDisabled);
    return true;
}

void CheckBox::replaceImage(Sprite*& slot, const std::string& file, int z) {
    if (slot) slot->removeFromParent();
    // The images the control cannot do without show the placeholder when they cannot be loaded.
    const bool required = &slot == &background_ || &slot == &cross_;
    // An optional image that fails leaves its slot null, which refreshLook takes as a cue to use
    // the plain background or mark.
    slot = file.empty() ? nullptr : required ? Sprite::createOrPlaceholder(file) : Sprite::create(file);
    if (slot) addChild(slot, z);
}

void CheckBox::loadTextures(const std::string& background, const std::string& backgroundPressed,
                            const std::string& cross, const std::string& backgroundDisabled,
                            const std::string& crossDisabled) {
    replaceImage(background_, background, kBackgroundZ);
    replaceImage(backgroundPressed_, backgroundPressed, kBackgroundZ);
    replaceImage(cross_, cross, kCrossZ);
    replaceImage(backgroundDisabled_, backgroundDisabled, kBackgroundZ);
    replaceImage(crossDisabled_, crossDisabled, kCrossZ);
    // The box is as big as its background (or its mark, without one).
    if (Sprite* sizer = background_ ? background_ : cross_) Widget::setContentSize(sizer->getContentSize());
    // Read back from the widget because, with neither background nor mark, the box keeps the size
    // it had. The images are centred in it but not stretched.
    const Size size = getContentSize();
    for (Sprite* image : {background_, backgroundPressed_, cross_, backgroundDisabled_, crossDisabled_})
        if (image) image->setPosition(size.width / 2, size.height / 2);
    refreshLook();
}

void CheckBox::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    refreshLook();
    markSceneChanged();
}

void CheckBox::addEventListener(EventCallback callback) {
    // An empty callback is dropped here, as calling an empty std::function in onClicked would
    // throw.
    if (callback) callbacks_.push_back(std::move(callback));
}

void CheckBox::onClicked() {
    // Toggled before the listeners run, so isSelected already gives them the new state.
    setSelected(!selected_);
    // Holds a reference so that the box outlives the loop even if a listener lets go of it.
    RefPtr<CheckBox> self(this);
    // Iterates over a copy: a listener may add another one, which could reallocate callbacks_. The
    // added one is first called on the next click.
    const std::vector<EventCallback> callbacks = callbacks_;
    // Fixed before the loop, so the listeners of one click all get the same event even if one of
    // them calls setSelected.
    const EventType type = selected_ ? EventType::SELECTED : EventType::UNSELECTED;
    for (const EventCallback& callback : callbacks) callback(this, type);
}

void CheckBox::refreshLook() {
    const bool disabled = !isEnabled();
    // Disabled wins over highlighted, so at most one of the two conditions below replaces the
    // plain background.
    const bool pressed = !disabled && isHighlighted();
    Sprite* shownBackground = background_;
    if (disabled && backgroundDisabled_) shownBackground = backgroundDisabled_;
    if (pressed && backgroundPressed_) shownBackground = backgroundPressed_;
    Sprite* shownCross = nullptr;
    // The mark has no pressed variant. A selected, disabled box without a disabled mark shows
    // cross_; an unselected box shows none.
    if (selected_) shownCross = disabled && crossDisabled_ ? crossDisabled_ : cross_;
    // Comparing pointers leaves at most one background visible, and none of the loaded ones when
    // shownBackground is null.
    for (Sprite* image : {background_, backgroundPressed_, backgroundDisabled_})
        if (image) image->setVisible(image == shownBackground);
    for (Sprite* image : {cross_, crossDisabled_})
        if (image) image->setVisible(image == shownCross);
}

void CheckBox::onPressStateChangedToNormal() {
    refreshLook();
}
void CheckBox::onPressStateChangedToPressed() {
    refreshLook();
}
void CheckBox::onPressStateChangedToDisabled() {
    refreshLook();
}

// Relies on refreshLook having left at most one background visible, so the order of the tests does
// not matter.
int CheckBox::getShownBackground() const {
    if (backgroundPressed_ && backgroundPressed_->isVisible()) return 2;
    if (backgroundDisabled_ && backgroundDisabled_->isVisible()) return 3;
    if (background_ && background_->isVisible()) return 1;
    return 0;
}

bool CheckBox::isCrossShown() const {
    return (cross_ && cross_->isVisible()) || (crossDisabled_ && crossDisabled_->isVisible());
}

}  // namespace felt::ui
