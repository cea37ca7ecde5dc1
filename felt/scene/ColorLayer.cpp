/*
 * Draws one flat rectangle of the node's content size. The given colour is split into the node's
 * colour and its opacity, so a later change to either shows in the next draw().
 */
#include "felt/scene/ColorLayer.h"

#include "felt/core/Director.h"
#include "felt/render/Renderer.h"

namespace felt {

ColorLayer::ColorLayer() = default;

ColorLayer* ColorLayer::create() {
    return createAutoreleased(new ColorLayer);
}

ColorLayer* ColorLayer::create(const Color4B& color) {
    const Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

ColorLayer* ColorLayer::create(const Color4B& color, float width, float height) {
    auto* layer = new ColorLayer;
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ColorLayer::init() {
    const Size win = Director::getInstance()->getWinSize();
    return initWithColor({0, 0, 0, 0}, win.width, win.height);
}

bool ColorLayer::initWithColor(const Color4B& color, float width, float height) {
    // Calls Layer::init() by name: the virtual init() leads back here and would recurse without
    // end.
    if (!Layer::init()) return false;
    setColor(color.rgb());
    setOpacity(color.a);
    setContentSize({width, height});
    return true;
}

void ColorLayer::draw(Renderer& renderer, const Transform2D& transform, std::uint8_t displayedOpacity) {
    if (displayedOpacity == 0) return;
    const Size& size = getContentSize();
    // displayedOpacity already holds this node's opacity times its ancestors', so it becomes the
    // alpha as it is; multiplying the opacity in here would count it twice.
    renderer.drawQuad(nullptr, transform, Rect(0, 0, size.width, size.height), Rect(0, 0, 1, 1),
                      Color4B(getColor(), displayedOpacity));
}

}  // namespace felt
