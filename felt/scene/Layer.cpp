/*
 * Gives a node the window's design size and empty input handlers for derived layers to override.
 * init() copies the size once, so a later change of the design size does not reach the layer.
 */
#include "felt/scene/Layer.h"

#include "felt/core/Director.h"

namespace felt {

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
}

Layer* Layer::create() {
    return createAutoreleased(new Layer);
}

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

bool Layer::onTouchBegan(Touch*, Event*) {
    return false;
}
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onKeyPressed(KeyCode, Event*) {}
void Layer::onKeyReleased(KeyCode, Event*) {}

}  // namespace felt
