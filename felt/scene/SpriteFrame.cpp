/*
 * Pairs a texture with a rectangle of it: init refuses a null texture, and the destructor gives
 * back the reference taken there.
 */
#include "felt/scene/SpriteFrame.h"

#include "felt/render/Texture.h"

namespace felt {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect) {
    return createAutoreleased(new SpriteFrame, texture, rect);
}

bool SpriteFrame::init(Texture* texture, const Rect& rect) {
    if (!texture) return false;
    assignRetained(texture_, texture);
    rect_ = rect;
    return true;
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

}  // namespace felt
