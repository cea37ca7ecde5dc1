// A horizontal slider: a track, the filled part of the track up to the value (progress) and a
// thumb. The value runs from the minimum at the track's left end to the maximum at its right end
// and is always clamped to that range. Dragging the thumb moves it with the finger; a press on the
// track away from the thumb moves the thumb there at once and drags it on. Every change made by
// the finger is reported (ON_VALUE_CHANGED); setValue changes the value silently. A press taken
// over by a scrolling list puts the value back where it was before the press.
//
// Size: the track image's. Anchor: centre. Images are asset names or absolute paths; a track or
// thumb that cannot be loaded shows the placeholder texture, a progress image counts as none.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "felt/ui/Widget.h"

namespace felt {
class Sprite;
}

namespace felt::ui {

class Slider : public Widget {
public:
    enum class EventType { ON_VALUE_CHANGED };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    static Slider* create(const std::string& track = "", const std::string& progress = "",
                          const std::string& thumb = "");
    bool init() override;
    bool init(const std::string& track, const std::string& progress, const std::string& thumb);

    void loadTrackTexture(const std::string& file);
    void loadProgressTexture(const std::string& file);
    void loadThumbTexture(const std::string& file);

    // The range (0 to 1 by default). A minimum above the maximum raises the maximum to it and a
    // maximum below the minimum lowers the minimum; the value is clamped again.
    void setMinimum(float minimum);
    void setMaximum(float maximum);
    float getMinimum() const { return minimum_; }
    float getMaximum() const { return maximum_; }
    // Clamped to the range; no event.
    void setValue(float value);
    float getValue() const { return value_; }
    // Where the value lies in the range, 0 to 1 (0 for an empty range).
    float getFraction() const;

    void addEventListener(EventCallback callback);

    // The thumb's centre in the slider's node space.
    Vec2 getThumbPosition() const;

    bool takesKeyboardFocus() const override { return true; }
    // From the thumb, a twentieth of the track.
    std::optional<ArrowDrag> arrowDrag(int direction) const override;

    bool containsLocalPoint(const Vec2& localPoint) const override;
    void setContentSize(const Size& size) override;

protected:
    Slider();

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onPressCancelled() override;

private:
    void replaceImage(Sprite*& slot, const std::string& file, int z);
    void layoutParts();
    float valueAtLocalX(float x) const;
    void setValueByFinger(float value);

    Sprite* track_ = nullptr;  // internal children
    Sprite* progress_ = nullptr;
    Sprite* thumb_ = nullptr;
    std::vector<EventCallback> callbacks_;
    float minimum_ = 0;
    float maximum_ = 1;
    float value_ = 0;
    float valueBeforePress_ = 0;
    float grabOffset_ = 0;  // finger x minus thumb x when the press began on the thumb
};

}  // namespace felt::ui
