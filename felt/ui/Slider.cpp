/*
 * Turns a finger's position along a track into a value and draws that value with three child
 * sprites. Sizes, images and values all end in layoutParts, which recomputes the sprites from the
 * content size and getFraction. Press tracking comes from Widget: a press or drag is converted by
 * valueAtLocalX and passed to setValueByFinger, which also tells the listeners, while setValue
 * only updates the picture. The value held before the press is kept so that a cancelled press can
 * restore it.
 */
#include "felt/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "felt/event/Touch.h"
#include "felt/render/Texture.h"
#include "felt/scene/Sprite.h"

namespace felt::ui {

namespace {
constexpr int kTrackZ = -3;
constexpr int kProgressZ = -2;
constexpr int kThumbZ = -1;

// The texture's size, not the sprite's: layoutParts cuts the progress sprite's rectangle and needs
// the full image width each time. A missing sprite or texture gives a zero size, for which the
// callers skip the scaling.
Size imageSize(const Sprite* sprite) {
    const Texture* texture = sprite ? sprite->getTexture() : nullptr;
    return texture ? texture->getContentSize() : Size();
}
}  // namespace

Slider::Slider() = default;

Slider* Slider::create(const std::string& track, const std::string& progress, const std::string& thumb) {
    return createAutoreleased(new Slider, track, progress, thumb);
}

bool Slider::init() {
    return init("", "", "");
}

bool Slider::init(const std::string& track, const std::string& progress, const std::string& thumb) {
    // The base comes first because it creates the touch listener. On a slider that is not running
    // yet, setTouchEnabled only records the flag and onEnter registers the listener.
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    loadTrackTexture(track);
    loadProgressTexture(progress);
    loadThumbTexture(thumb);
    return true;
}

// --- images -------------------------------------------------------------------------------------

void Slider::replaceImage(Sprite*& slot, const std::string& file, int z) {
    if (slot) slot->removeFromParent();
    // The images the control cannot do without show the placeholder when they cannot be loaded.
    const bool required = &slot == &track_ || &slot == &thumb_;
    // An empty name clears the part; layoutParts skips null slots.
    slot = file.empty() ? nullptr : required ? Sprite::createOrPlaceholder(file) : Sprite::create(file);
    if (slot) addChild(slot, z);
}

void Slider::loadTrackTexture(const std::string& file) {
    replaceImage(track_, file, kTrackZ);
    // The qualified call bypasses the override below, so the layout runs once. Loading a track
    // replaces a size set earlier, and clearing the track keeps the last size.
    if (track_) Widget::setContentSize(track_->getContentSize());
    layoutParts();
}

void Slider::loadProgressTexture(const std::string& file) {
    replaceImage(progress_, file, kProgressZ);
    // Anchored at the middle of its left edge, so the filled part starts at x 0 and grows to the
    // right.
    if (progress_) progress_->setAnchorPoint({0, 0.5f});
    layoutParts();
}

void Slider::loadThumbTexture(const std::string& file) {
    replaceImage(thumb_, file, kThumbZ);
    layoutParts();
}

void Slider::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    layoutParts();
}

void Slider::layoutParts() {
    const Size size = getContentSize();
    const float fraction = getFraction();
    if (track_) {
        const Size own = imageSize(track_);
        track_->setPosition(size.width / 2, size.height / 2);
        if (own.width > 0 && own.height > 0)
            track_->setScale(size.width / own.width, size.height / own.height);
    }
    if (progress_) {
        // The filled part shows the left `fraction` of its image, stretched like the track.
        const Size own = imageSize(progress_);
        // With a 200 point wide image, a 400 point wide slider and fraction 0.25, the rectangle is
        // 50 wide and the scale is 2, so 100 points are filled, a quarter of the track.
        progress_->setTextureRect(Rect(0, 0, own.width * fraction, own.height));
        progress_->setPosition(0, size.height / 2);
        if (own.width > 0 && own.height > 0)
            progress_->setScale(size.width / own.width, size.height / own.height);
        progress_->setVisible(fraction > 0);
    }
    if (thumb_) thumb_->setPosition(getThumbPosition());
    markSceneChanged();
}

// --- value --------------------------------------------------------------------------------------

void Slider::setMinimum(float minimum) {
    // A NaN would pass through std::clamp unchanged and spoil every later position, so non-finite
    // input leaves the range alone.
    if (!std::isfinite(minimum)) return;
    minimum_ = minimum;
    // The maximum moves before the value is clamped, since std::clamp needs its low bound not
    // above its high one. From 0 to 1 with value 0.5, a minimum of 5 gives maximum 5 and value 5.
    maximum_ = std::max(maximum_, minimum_);
    setValue(value_);
}

void Slider::setMaximum(float maximum) {
    if (!std::isfinite(maximum)) return;
    maximum_ = maximum;
    minimum_ = std::min(minimum_, maximum_);
    setValue(value_);
}

void Slider::setValue(float value) {
    if (!std::isfinite(value)) return;
    value_ = std::clamp(value, minimum_, maximum_);
    // Runs even when the value stays the same: after a change of range the same value can lie at
    // another fraction.
    layoutParts();
}

float Slider::getFraction() const {
    const float range = maximum_ - minimum_;
    // With a range of 10 to 30, value 15 gives 5 / 20 = 0.25. The test also keeps an empty range
    // from dividing by zero.
    return range > 0 ? std::clamp((value_ - minimum_) / range, 0.0f, 1.0f) : 0.0f;
}

void Slider::addEventListener(EventCallback callback) {
    if (callback) callbacks_.push_back(std::move(callback));
}

std::optional<Widget::ArrowDrag> Slider::arrowDrag(int direction) const {
    const Vec2 thumb = getThumbPosition();
    // The drag starts at the thumb's centre, so the press does not shift the value first. On a 200
    // point track, direction -1 ends 10 points to the left; an end beyond the track is clamped by
    // valueAtLocalX.
    return ArrowDrag{thumb, thumb + Vec2(getContentSize().width / 20 * static_cast<float>(direction), 0)};
}

Vec2 Slider::getThumbPosition() const {
    const Size size = getContentSize();
    return {size.width * getFraction(), size.height / 2};
}

float Slider::valueAtLocalX(float x) const {
    const float width = getContentSize().width;
    if (width <= 0) return minimum_;
    return minimum_ + std::clamp(x / width, 0.0f, 1.0f) * (maximum_ - minimum_);
}

void Slider::setValueByFinger(float value) {
    const float clamped = std::clamp(value, minimum_, maximum_);
    // A finger moving on beyond an end keeps giving the same clamped value and so sends no further
    // events.
    if (clamped == value_) return;
    value_ = clamped;
    layoutParts();
    // Value and layout are final before the callbacks run, so a callback reads the new value and
    // may call setValue without causing another event.
    RefPtr<Slider> self(this);
    const std::vector<EventCallback> callbacks = callbacks_;
    for (const EventCallback& callback : callbacks) callback(this, EventType::ON_VALUE_CHANGED);
}

// --- behaviour ----------------------------------------------------------------------------------

bool Slider::containsLocalPoint(const Vec2& localPoint) const {
    // The track, made as tall as the thumb so a thin track is easy to hit, or the thumb itself
    // (which sticks out at the ends).
    const Size size = getContentSize();
    const Size thumb = thumb_ ? thumb_->getContentSize() : Size();
    const float height = std::max(size.height, thumb.height);
    // A track 10 high with a thumb 30 high takes touches from y -10 to 20, centred on the track.
    const Rect track(0, size.height / 2 - height / 2, size.width, height);
    const Vec2 centre = getThumbPosition();
    const Rect thumbRect(centre.x - thumb.width / 2, centre.y - thumb.height / 2, thumb.width, thumb.height);
    return track.containsPoint(localPoint) || (thumb_ && thumbRect.containsPoint(localPoint));
}

bool Slider::onTouchBegan(Touch* touch, Event* event) {
    // Read before the base call, whose BEGAN callbacks may already change the value.
    const float before = value_;
    if (!Widget::onTouchBegan(touch, event)) return false;
    // Stored only for an accepted press: a second finger, which the base refuses, must not
    // overwrite the value saved for the first.
    valueBeforePress_ = before;
    const float x = convertToNodeSpace(touch->getLocation()).x;
    const float thumbX = getThumbPosition().x;
    const float halfThumb = thumb_ ? thumb_->getContentSize().width / 2 : 0;
    // Without the grab offset the thumb's centre would jump to the finger. Thumb centre at 100,
    // finger at 110: the offset is 10, and moving the finger to 130 puts the centre at 120.
    if (thumb_ && std::abs(x - thumbX) <= halfThumb) {
        grabOffset_ = x - thumbX;  // held by the thumb: it keeps its place under the finger
    } else {
        grabOffset_ = 0;
        setValueByFinger(valueAtLocalX(x));
    }
    return true;
}

void Slider::onTouchMoved(Touch* touch, Event*) {
    // The base handler is not called, as it would recompute the highlight, which
    // Widget::onTouchEnded reads to choose between click and cancel. Its check of the touch id is
    // therefore repeated here.
    if (!isPressing() || touch->getId() != getPressingTouchId()) return;
    RefPtr<Slider> self(this);
    // A drag goes on wherever the finger goes; it stays highlighted and ends as a release.
    setValueByFinger(valueAtLocalX(convertToNodeSpace(touch->getLocation()).x - grabOffset_));
    fireTouchEvent(TouchEventType::MOVED);
}

void Slider::onPressCancelled() {
    // Goes through the finger path so that listeners also hear of the value going back; if nothing
    // changed, no event is sent.
    setValueByFinger(valueBeforePress_);
}

}  // namespace felt::ui
