/*
 * Draws a push button from up to three image sprites and a title label, held under one inner node,
 * face_. Loading an image or changing the size ends in layoutFace, which settles the button's
 * size, centres and stretches what face_ holds, and then calls applyLook. applyLook chooses the
 * visible image and the zoom; the press-state callbacks go straight to it. look_ remembers the
 * last state, so a new layout or zoom can apply it again.
 */
#include "felt/ui/Button.h"

#include "felt/render/TextureCache.h"
#include "felt/scene/Label.h"
#include "felt/scene/Sprite.h"

namespace felt::ui {

namespace {
// The three images can share one depth because applyLook shows at most one of them at a time; the
// title lies above them.
constexpr int kImageZ = 0;
constexpr int kTitleZ = 1;
}  // namespace

Button::Button() = default;

Button* Button::create(const std::string& normalImage, const std::string& pressedImage,
                       const std::string& disabledImage) {
    return createAutoreleased(new Button, normalImage, pressedImage, disabledImage);
}

bool Button::init() {
    return init("", "", "");
}

bool Button::init(const std::string& normalImage, const std::string& pressedImage,
                  const std::string& disabledImage) {
    if (!Widget::init()) return false;
    // Must exist before loadTextures runs, as makeImage and replaceImage add sprites to it without
    // a check.
    face_ = Node::create();
    // With the anchor in the middle and layoutFace placing it at the button's centre, the pressed
    // zoom grows evenly to all sides.
    face_->setAnchorPoint({0.5f, 0.5f});
    addChild(face_, -1);
    setTouchEnabled(true);
    loadTextures(normalImage, pressedImage, disabledImage);
    return true;
}

// --- images -------------------------------------------------------------------------------------

Sprite* Button::makeImage(const std::string& file, int z) {
    if (file.empty()) return nullptr;
    Sprite* sprite = Sprite::create(file);
    if (sprite) face_->addChild(sprite, z);
    return sprite;
}

void Button::replaceImage(Sprite*& slot, const std::string& file, int z) {
    // The old sprite leaves face_ before the slot is overwritten; otherwise it would stay a child
    // that no member points to.
    if (slot) slot->removeFromParent();
    slot = makeImage(file, z);
    // slot refers to a member, so its address tells which image is being replaced. A pressed or
    // disabled image that fails stays null, and applyLook falls back to the normal one.
    if (&slot != &normal_) return;
    // Set before the placeholder fills the slot, so hasNormalImage still answers false for a
    // placeholder.
    normalLoaded_ = slot != nullptr;
    // The normal image is the button itself: without it there would be nothing to see or press.
    if (!slot && !file.empty()) {
        slot = Sprite::createWithTexture(TextureCache::shared().placeholder());
        face_->addChild(slot, z);
    }
}

void Button::loadTextures(const std::string& normalImage, const std::string& pressedImage,
                          const std::string& disabledImage) {
    replaceImage(normal_, normalImage, kImageZ);
    replaceImage(pressed_, pressedImage, kImageZ);
    replaceImage(disabled_, disabledImage, kImageZ);
    layoutFace();
}

void Button::loadTextureNormal(const std::string& file) {
    replaceImage(normal_, file, kImageZ);
    layoutFace();
}

void Button::loadTexturePressed(const std::string& file) {
    replaceImage(pressed_, file, kImageZ);
    layoutFace();
}

void Button::loadTextureDisabled(const std::string& file) {
    replaceImage(disabled_, file, kImageZ);
    layoutFace();
}

bool Button::hasNormalImage() const {
    return normal_ != nullptr && normalLoaded_;
}
bool Button::hasPressedImage() const {
    return pressed_ != nullptr;
}
bool Button::hasDisabledImage() const {
    return disabled_ != nullptr;
}

// --- size and layout ----------------------------------------------------------------------------

void Button::setContentSize(const Size& size) {
    fixedSize_ = true;
    Widget::setContentSize(size);
    layoutFace();
}

// Without a normal image there is nothing to take a size from, and the button keeps the one it
// has.
void Button::resetContentSizeToImage() {
    fixedSize_ = false;
    layoutFace();
}

void Button::layoutFace() {
    if (!face_) return;
    // Calls Widget's version on purpose: the override here would set fixedSize_ and call
    // layoutFace again.
    if (!fixedSize_ && normal_) Widget::setContentSize(normal_->getContentSize());
    const Size size = getContentSize();
    const Vec2 centre(size.width / 2, size.height / 2);
    face_->setContentSize(size);
    face_->setPosition(centre);
    for (Sprite* image : {normal_, pressed_, disabled_}) {
        if (!image) continue;
        image->setPosition(centre);
        const Size own = image->getContentSize();
        // A sprite of size zero is left at scale 1, which avoids a division by zero. For example,
        // a 60 x 40 image in a button fixed at 120 x 40 gets the scales 2 and 1.
        if (fixedSize_ && own.width > 0 && own.height > 0)
            image->setScale(size.width / own.width, size.height / own.height);
        else
            image->setScale(1);
    }
    if (title_) title_->setPosition(centre);
    // The sprites may have just been replaced, so visibility and zoom are worked out again; a
    // pressed image loaded while the button is held takes over from the zoom.
    applyLook(look_);
}

// --- title --------------------------------------------------------------------------------------

void Button::rebuildTitle() {
    if (titleText_.empty()) {
        if (title_) {
            title_->removeFromParent();
            title_ = nullptr;
        }
        return;
    }
    const std::string wantedFont = titleFont_.empty() ? Label::systemFontFile() : titleFont_;
    // A label of another font is dropped and made anew; one of the same font is kept and updated
    // below.
    if (title_ && title_->getFontFile() != wantedFont) {
        title_->removeFromParent();
        title_ = nullptr;
    }
    if (!title_) {
        title_ = titleFont_.empty() ? Label::createWithSystemFont(titleText_, titleFontSize_)
                                    : Label::createWithTTF(titleText_, titleFont_, titleFontSize_);
        if (!title_) return;  // the font cannot be opened: the text is kept, nothing is drawn
        face_->addChild(title_, kTitleZ);
    } else {
        title_->setString(titleText_);
        title_->setFontSize(titleFontSize_);
    }
    title_->setTextColor(Color4B(titleColor_, 255));
    const Size size = getContentSize();
    title_->setPosition(size.width / 2, size.height / 2);
}

void Button::setTitleText(const std::string& text) {
    // The same text is skipped only when its label exists. If the font could not be opened
    // earlier, setting the same text tries again.
    if (text == titleText_ && (title_ || text.empty())) return;
    titleText_ = text;
    rebuildTitle();
}

void Button::setTitleFontName(const std::string& fontFile) {
    titleFont_ = fontFile;
    rebuildTitle();
}

void Button::setTitleFontSize(float size) {
    // Zero and negative sizes are ignored, and the previous size stays.
    if (size <= 0) return;
    titleFontSize_ = size;
    if (title_)
        title_->setFontSize(size);
    else
        rebuildTitle();
}

void Button::setTitleColor(const Color3B& color) {
    titleColor_ = color;
    if (title_) title_->setTextColor(Color4B(color, 255));
}

// --- press look ---------------------------------------------------------------------------------

void Button::setZoomScale(float zoom) {
    // Takes effect at once when the button is held down without a pressed image.
    zoomScale_ = zoom;
    applyLook(look_);
}

float Button::getFaceScale() const {
    return face_ ? face_->getScaleX() : 1;
}

void Button::applyLook(Look look) {
    look_ = look;
    if (!face_) return;
    // A state counts as shown only when it has an image of its own; otherwise the normal image
    // stays visible.
    const bool showPressed = look == Look::PRESSED && pressed_;
    const bool showDisabled = look == Look::DISABLED && disabled_;
    if (normal_) normal_->setVisible(!showPressed && !showDisabled);
    if (pressed_) pressed_->setVisible(showPressed);
    if (disabled_) disabled_->setVisible(showDisabled);
    // With the default zoom of 0.1 and no pressed image the face is drawn at 1.1; in the other
    // cases it returns to 1.
    face_->setScale(look == Look::PRESSED && !pressed_ ? 1 + zoomScale_ : 1);
}

void Button::onPressStateChangedToNormal() {
    applyLook(Look::NORMAL);
}
void Button::onPressStateChangedToPressed() {
    applyLook(Look::PRESSED);
}
void Button::onPressStateChangedToDisabled() {
    applyLook(Look::DISABLED);
}

// The smallest rectangle around both world boxes. If the button spans x from 0 to 100 and its
// title from -10 to 110, the result starts at -10 and is 120 wide.
Rect Button::getFocusBounds() const {
    const Rect box = getWorldBoundingBox();
    if (!title_) return box;
    const Rect title = title_->getWorldBoundingBox();
    const float minX = std::min(box.getMinX(), title.getMinX()), maxX = std::max(box.getMaxX(), title.getMaxX());
    const float minY = std::min(box.getMinY(), title.getMinY()), maxY = std::max(box.getMaxY(), title.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Reads back the visibility that applyLook set. A placeholder in the normal slot counts as 1,
// although hasNormalImage denies it.
int Button::getShownImage() const {
    if (pressed_ && pressed_->isVisible()) return 2;
    if (disabled_ && disabled_->isVisible()) return 3;
    if (normal_ && normal_->isVisible()) return 1;
    return 0;
}

}  // namespace felt::ui
