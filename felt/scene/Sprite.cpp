/*
 * Shows a rectangle of a texture as one quad. Textures and sprite frames both end in
 * setTextureRect, which stores the rectangle and makes its size the content size; draw later turns
 * that rectangle into texture coordinates. Failure differs by source: an image file that cannot be
 * loaded gives no sprite, except through createOrPlaceholder, while an unknown frame name gives a
 * sprite with a placeholder picture.
 */
#include "felt/scene/Sprite.h"

#include <cmath>

#include "felt/base/Log.h"
#include "felt/render/Renderer.h"
#include "felt/render/Texture.h"
#include "felt/render/TextureCache.h"
#include "felt/scene/SpriteFrame.h"
#include "felt/scene/SpriteFrameCache.h"

namespace felt {

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

Sprite* Sprite::create() {
    return createAutoreleased(new Sprite);
}

Sprite* Sprite::create(const std::string& file) {
    auto* sprite = new Sprite;
    if (sprite->initWithFile(file)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Sprite* Sprite::createOrPlaceholder(const std::string& file) {
    if (Sprite* sprite = create(file)) return sprite;
    return createWithTexture(TextureCache::shared().placeholder());
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    auto* sprite = new Sprite;
    if (sprite->initWithTexture(texture)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    // The frame is looked up first so that a known name takes the direct path. For an unknown one,
    // setSpriteFrame(name) on an empty sprite logs the miss and puts in the placeholder; its false
    // result is dropped, so the caller still gets a sprite.
    if (SpriteFrame* frame = SpriteFrameCache::shared().getSpriteFrame(name))
        return createWithSpriteFrame(frame);
    Sprite* sprite = create();
    if (sprite) sprite->setSpriteFrame(name);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* sprite = new Sprite;
    if (sprite->initWithSpriteFrame(frame)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

bool Sprite::init() {
    return Node::init();
}

bool Sprite::initWithFile(const std::string& file) {
    Texture* texture = TextureCache::shared().addImage(file);
    return texture && initWithTexture(texture);
}

bool Sprite::initWithTexture(Texture* texture) {
    if (!texture || !init()) return false;
    setTexture(texture);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::setTexture(const std::string& file) {
    Texture* texture = TextureCache::shared().addImage(file);
    if (!texture) return false;
    setTexture(texture);
    return true;
}

void Sprite::setTexture(Texture* texture) {
    assignRetained(texture_, texture);
    // A new texture resets the rectangle to the whole image, so a partial rectangle must be set
    // after the texture. A null texture leaves the old rectangle and content size in place.
    if (texture_) setTextureRect(Rect(Vec2(0, 0), texture_->getContentSize()));
    markSceneChanged();
}

void Sprite::setTextureRect(const Rect& rect) {
    textureRect_ = rect;
    setContentSize(rect.size);
    markSceneChanged();
}

bool Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::shared().getSpriteFrame(name);
    if (frame) {
        setSpriteFrame(frame);
        return true;
    }
    // Said for the first such name only: a damaged card atlas would name all 52 cards.
    log::cannotLoad("sprite frames", name + " is in no loaded atlas; later missing frames are not listed");
    // The placeholder takes the size of the picture shown so far, so a layout built around the
    // sprite barely moves. Fractions round up to whole pixels: 70.5 by 100 asks for 71 by 100.
    Size size = textureRect_.size;
    if (size.width <= 0 || size.height <= 0)
        size = Size(float(TextureCache::kPlaceholderSide), float(TextureCache::kPlaceholderSide));
    Texture* placeholder =
        TextureCache::shared().placeholder(int(std::ceil(size.width)), int(std::ceil(size.height)));
    assignRetained(texture_, placeholder);
    setTextureRect(Rect(Vec2(0, 0), placeholder->getContentSize()));
    return false;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Assigned directly, not through setTexture, which would first set the rectangle and content
    // size to the whole atlas. setTextureRect below marks the scene as changed for both.
    assignRetained(texture_, frame->getTexture());
    setTextureRect(frame->getRect());
}

void Sprite::setFlippedX(bool flipped) {
    if (flipped == flippedX_) return;
    flippedX_ = flipped;
    markSceneChanged();
}

void Sprite::setFlippedY(bool flipped) {
    if (flipped == flippedY_) return;
    flippedY_ = flipped;
    markSceneChanged();
}

void Sprite::setBlendMode(BlendMode blend) {
    blend_ = blend;
    markSceneChanged();
}

void Sprite::draw(Renderer& renderer, const Transform2D& transform, std::uint8_t displayedOpacity) {
    if (displayedOpacity == 0) return;
    // The quad is the texture rectangle's size, whatever content size was set later.
    const Size& size = textureRect_.size;
    if (size.width <= 0 || size.height <= 0) return;
    Rect uv(0, 0, 1, 1);
    if (texture_) {
        const Size points = texture_->getContentSize();
        const float w = points.width, h = points.height;
        if (w <= 0 || h <= 0) return;
        // For a rectangle at (64, 0) of 32 by 32 in a 128 by 64 texture, u starts at 0.5 with
        // width 0.25, and v at 0 with height 0.5. Flipping in x starts at 0.75 with width -0.25:
        // the picture is mirrored inside the same quad, so position and size do not change.
        uv = Rect(textureRect_.origin.x / w, textureRect_.origin.y / h, textureRect_.size.width / w,
                  textureRect_.size.height / h);
        if (flippedX_) uv = Rect(uv.getMaxX(), uv.origin.y, -uv.size.width, uv.size.height);
        if (flippedY_) uv = Rect(uv.origin.x, uv.getMaxY(), uv.size.width, -uv.size.height);
    }
    renderer.drawQuad(texture_, transform, Rect(0, 0, size.width, size.height), uv,
                      Color4B(getColor(), displayedOpacity), blend_);
}

}  // namespace felt
