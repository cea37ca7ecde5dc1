/*
 * Keeps the veil's own alpha apart from the node's opacity and multiplies the two only when the
 * layer itself is drawn, so fading the node still dims the veil.
 */
#include "scene/VeilLayer.h"

#include <new>

#include "felt/core/Director.h"
#include "felt/render/Renderer.h"

VeilLayer* VeilLayer::create(const felt::Color4B& colour, const felt::Size& size) {
    auto* layer = new (std::nothrow) VeilLayer();
    if (!layer || !layer->initVeil(colour, size)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool VeilLayer::initVeil(const felt::Color4B& colour, const felt::Size& size) {
    if (!initWithColor(colour, size.width, size.height)) return false;
    alpha_ = colour.a;
    // After initWithColor, so that the opacity the children inherit is full whatever alpha the
    // colour has.
    setOpacity(255);
    return true;
}

void VeilLayer::draw(felt::Renderer& renderer, const felt::Transform2D& transform,
                     std::uint8_t displayedOpacity) {
    // The product is computed as int, so it cannot overflow: alpha 120 at displayed opacity 128
    // gives 15360 / 255 = 60.
    const auto alpha = static_cast<std::uint8_t>(displayedOpacity * alpha_ / 255);
    const felt::Rect view = felt::Director::getInstance()->getViewRect();
    const felt::Size win = felt::Director::getInstance()->getWinSize();
    if (!coversView_ || alpha == 0 || view == felt::Rect(0, 0, win.width, win.height)) {
        ColorLayer::draw(renderer, transform, alpha);
        return;
    }
    // The quad is drawn through the node's transform, so the view's corners are converted to node
    // space first.
    const felt::Vec2 low = convertToNodeSpace(view.origin);
    const felt::Vec2 high = convertToNodeSpace(felt::Vec2(view.getMaxX(), view.getMaxY()));
    renderer.drawQuad(nullptr, transform, felt::Rect(low.x, low.y, high.x - low.x, high.y - low.y),
                      felt::Rect(0, 0, 1, 1), felt::Color4B(getColor(), alpha));
}
