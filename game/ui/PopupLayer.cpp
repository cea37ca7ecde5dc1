/*
 * Draws a veil over the window, claims the touches that reach it and turns button clicks into
 * calls of a virtual handler. init sets up the colour and the touch listener; draw then works out
 * the veil's alpha for each frame from veilOpacity_ and the node's displayed opacity. A button
 * from createButton calls onButtonClickedPrivate, which hands the button's tag to the subclass's
 * onButtonClicked.
 */
#include "ui/PopupLayer.h"

#include "felt/core/Director.h"
#include "felt/event/EventDispatcher.h"
#include "felt/render/Renderer.h"
#include "felt/scene/Label.h"
#include "felt/ui/Button.h"

namespace {
constexpr felt::Color4B kVeil{0, 0, 0, 120};
constexpr felt::Size kButtonSize{148, 58};
constexpr felt::Color3B kButtonTitleColour{139, 195, 74};
constexpr float kButtonZoom = 0.4f;
}  // namespace

PopupLayer::~PopupLayer() {
    if (!touchListener_) return;
    // The popup may go without a clean-up: its listener must not call into it afterwards.
    touchListener_->onTouchBegan = nullptr;
    // The director or its dispatcher may already be gone when a popup is destroyed, so both are
    // tested before use.
    if (felt::Director* director = felt::Director::peekInstance())
        if (felt::EventDispatcher* events = director->getEventDispatcher())
            events->removeListener(touchListener_.get());
}

bool PopupLayer::init() {
    return init(kVeil);
}

bool PopupLayer::init(const felt::Color4B& colour) {
    const felt::Size win = felt::Director::getInstance()->getWinSize();
    // The node gets alpha 255 whatever the colour says, because its children inherit its opacity;
    // the colour's own alpha is kept apart in veilOpacity_.
    if (!initWithColor({colour.r, colour.g, colour.b, 255}, win.width, win.height)) return false;
    veilOpacity_ = colour.a;
    ignoreTouchEvent();
    return true;
}

void PopupLayer::draw(felt::Renderer& renderer, const felt::Transform2D& transform,
                      std::uint8_t displayedOpacity) {
    // Fully shown, a veil of 120 is drawn at 120; with the node faded to 128 it is 128 * 120 /
    // 255, rounded down to 60.
    const auto alpha = static_cast<std::uint8_t>(unsigned(displayedOpacity) * veilOpacity_ / 255);
    felt::Director* director = felt::Director::getInstance();
    const felt::Rect view = director->getViewRect();
    const felt::Size win = director->getWinSize();
    if (view == felt::Rect(0, 0, win.width, win.height) || alpha == 0) {
        ColorLayer::draw(renderer, transform, alpha);
        return;
    }
    // A window of another shape than the table: the veil covers its margins too.
    const felt::Vec2 low = convertToNodeSpace(view.origin);
    // The quad is drawn through this node's transform, so both corners of the view are first
    // brought into node space.
    const felt::Vec2 high = convertToNodeSpace(felt::Vec2(view.getMaxX(), view.getMaxY()));
    renderer.drawQuad(nullptr, transform, felt::Rect(low.x, low.y, high.x - low.x, high.y - low.y),
                      felt::Rect(0, 0, 1, 1), felt::Color4B(getColor(), alpha));
}

void PopupLayer::ignoreTouchEvent() {
    // A second call must not register a second listener, since the destructor knows of one.
    if (touchListener_) return;
    touchListener_ = felt::TouchListener::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](felt::Touch* touch, felt::Event* event) {
        return onTouchBegan(touch, event);
    };
    felt::Director::getInstance()->getEventDispatcher()->addListener(touchListener_.get(), this);
}

// Claiming the touch, together with the listener's swallowing, keeps it from listeners that come
// later in the order.
bool PopupLayer::onTouchBegan(felt::Touch*, felt::Event*) {
    return true;
}

bool PopupLayer::closePopup() {
    return true;
}

void PopupLayer::onButtonClicked(const int&) {}

felt::ui::Button* PopupLayer::createButton(const int& tag, const std::string& title, int fontSize) {
    felt::ui::Button* button = felt::ui::Button::create();
    if (!button) return nullptr;
    button->setContentSize(kButtonSize);
    button->setTitleFontSize(static_cast<float>(fontSize));
    button->setTitleColor(kButtonTitleColour);
    button->setTitleText(title);
    // Glyphs first rasterised in the middle of a draw can be missing from that frame: lay the
    // title out now.
    if (felt::Label* label = button->getTitleLabel()) label->getContentSize();
    button->setTag(tag);
    button->setZoomScale(kButtonZoom);
    // The listener holds a plain pointer to this popup, so the button has to stay among the
    // popup's own nodes.
    button->addClickListener([this](felt::Ref* sender) { onButtonClickedPrivate(sender); });
    return button;
}

void PopupLayer::onButtonClickedPrivate(felt::Ref* sender) {
    auto* button = dynamic_cast<felt::ui::Button*>(sender);
    if (!button) return;
    // A handler may remove this dialog (or its owner): it stays alive until the handler returns.
    felt::RefPtr<PopupLayer> self(this);
    onButtonClicked(button->getTag());
}
