#include "scene/VeilLayer.h"

#include <new>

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
    setOpacity(255);
    return true;
}

void VeilLayer::draw(felt::Renderer& renderer, const felt::Transform2D& transform,
                     std::uint8_t displayedOpacity) {
    ColorLayer::draw(renderer, transform, static_cast<std::uint8_t>(displayedOpacity * alpha_ / 255));
}
