// The base of the game's modal dialogs: a full-window veil of one colour that claims every touch
// beginning anywhere on the screen, so nothing beneath it can be played while it is open. The
// dialog's own widgets are its children, drawn above it, so they hear their touches first.
//
// The veil's alpha is drawn by the popup itself; the node's opacity stays 255, so the dialog's
// panel and texts (which inherit the node's opacity) are not dimmed with the table. Fading the
// popup's opacity fades veil and content together.
//
// It also makes the dialogs' text buttons: each click reaches onButtonClicked with the button's tag.
//
// Ownership: the popup's touch listener lives as long as the popup (removed on clean-up or when the
// popup is destroyed). Game thread only.
#pragma once

#include <string>

#include "felt/base/Geometry.h"
#include "felt/base/Ref.h"
#include "felt/event/EventListener.h"
#include "felt/scene/ColorLayer.h"

namespace felt {
class Event;
class Touch;
namespace ui {
class Button;
}
}  // namespace felt

class PopupLayer : public felt::ColorLayer {
public:
    ~PopupLayer() override;

    // The default veil: black at opacity 120, over the whole window.
    bool init() override;
    // The veil in `colour` (subclasses that hide the table use an opaque one).
    bool init(const felt::Color4B& colour);

    // The veil's own opacity (the colour's alpha), before the node's opacity applies.
    std::uint8_t getVeilOpacity() const { return veilOpacity_; }
    void draw(felt::Renderer& renderer, const felt::Transform2D& transform,
              std::uint8_t displayedOpacity) override;

    // Claims every touch (the listener set up by ignoreTouchEvent).
    bool onTouchBegan(felt::Touch* touch, felt::Event* event) override;

    // The back key reached this dialog: true when it dealt with the key itself and stays open (it
    // closed a dialog of its own), false when the owner is to close it now. The base answers true.
    virtual bool closePopup();
    // A click on one of the buttons made by createButton; the base ignores it.
    virtual void onButtonClicked(const int& tag);

    // Registers the swallowing touch listener with this popup's scene-graph priority.
    void ignoreTouchEvent();
    // An image-less text button of 148 x 58 points in the system font, title colour (139, 195, 74),
    // zoom 0.4 while held, tagged `tag`, whose clicks reach onButtonClicked(tag). The caller places
    // it and adds it to its panel.
    felt::ui::Button* createButton(const int& tag, const std::string& title, int fontSize);
    // The click listener of those buttons: anything but a button is ignored.
    void onButtonClickedPrivate(felt::Ref* sender);

protected:
    PopupLayer() = default;

private:
    felt::RefPtr<felt::TouchListener> touchListener_;
    std::uint8_t veilOpacity_ = 255;
};
