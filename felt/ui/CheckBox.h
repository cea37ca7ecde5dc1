// A check box: a background, a check mark drawn over it while selected, and their pressed and
// disabled looks. A click toggles the selection and reports the new state; setSelected changes it
// silently. Size: the background image's. Anchor: centre.
//
// Images are asset names or absolute paths ("" = none); a background or check mark that cannot be
// loaded shows the placeholder texture, the other looks then count as none. Ownership: the images
// are internal children (z-order below 0).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "felt/ui/Widget.h"

namespace felt {
class Sprite;
}

namespace felt::ui {

class CheckBox : public Widget {
public:
    enum class EventType { SELECTED, UNSELECTED };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    static CheckBox* create(const std::string& background = "", const std::string& backgroundPressed = "",
                            const std::string& cross = "", const std::string& backgroundDisabled = "",
                            const std::string& crossDisabled = "");
    bool init() override;
    bool init(const std::string& background, const std::string& backgroundPressed, const std::string& cross,
              const std::string& backgroundDisabled, const std::string& crossDisabled);

    void loadTextures(const std::string& background, const std::string& backgroundPressed,
                      const std::string& cross, const std::string& backgroundDisabled,
                      const std::string& crossDisabled);

    // Changes the state without an event.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // Called after every toggle by a click, with the new state.
    void addEventListener(EventCallback callback);

    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;

    // The sprites shown now, for tests: the background variant (0 none, 1 normal, 2 pressed,
    // 3 disabled) and whether a check mark is visible.
    int getShownBackground() const;
    bool isCrossShown() const;

    bool takesKeyboardFocus() const override { return true; }

protected:
    CheckBox();
    void onClicked() override;

private:
    void replaceImage(Sprite*& slot, const std::string& file, int z);
    void refreshLook();

    Sprite* background_ = nullptr;  // internal children
    Sprite* backgroundPressed_ = nullptr;
    Sprite* cross_ = nullptr;
    Sprite* backgroundDisabled_ = nullptr;
    Sprite* crossDisabled_ = nullptr;
    std::vector<EventCallback> callbacks_;
    bool selected_ = false;
};

}  // namespace felt::ui
