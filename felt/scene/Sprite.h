// A node that draws a rectangle of a texture, tinted by its colour and opacity. Without a texture
// it draws a solid rectangle of its colour over its texture rectangle. Its anchor is its centre.
// Texture rectangles are in the texture's points (its pixels divided by its scale: a texture of art
// drawn at 2x shows the same rectangle as its 1x image), origin top left; the content size is the
// rectangle's size.
//
// Ownership: the sprite retains its texture.
#pragma once

#include <string>

#include "felt/render/RenderDevice.h"
#include "felt/scene/Node.h"

namespace felt {

class SpriteFrame;
class Texture;

class Sprite : public Node {
public:
    // An image-less sprite (size 0 until setTextureRect).
    static Sprite* create();
    // The sprite of an image file (asset name or absolute path), or nullptr when it cannot be loaded.
    static Sprite* create(const std::string& file);
    // The same, but an image that cannot be loaded gives a sprite of the placeholder texture
    // (TextureCache::placeholder, the neutral size): for images a control cannot do without.
    static Sprite* createOrPlaceholder(const std::string& file);
    static Sprite* createWithTexture(Texture* texture);
    // The sprite of a frame of a loaded atlas; for an unknown name, a sprite showing the
    // placeholder texture (TextureCache::placeholder) of the neutral size.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    ~Sprite() override;

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture* texture);
    bool initWithSpriteFrame(SpriteFrame* frame);

    // Shows the whole image of `file`; the texture rectangle and the content size follow it. A file
    // that cannot be loaded leaves the sprite as it was and answers false.
    bool setTexture(const std::string& file);
    // Shows the whole of `texture` (null: no texture, a solid rectangle of the current size).
    virtual void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_; }
    // The part of the texture shown; also sets the content size.
    virtual void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return textureRect_; }
    // Shows the frame of a loaded atlas. For an unknown name it answers false and shows the
    // placeholder texture instead, in the sprite's current size (the neutral one when it has none),
    // so a card whose face is missing is neither invisible nor shown with a wrong picture.
    bool setSpriteFrame(const std::string& name);
    void setSpriteFrame(SpriteFrame* frame);
    // Mirrors the image (not the node's children).
    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }
    void setBlendMode(BlendMode blend);

    void draw(Renderer& renderer, const Transform2D& transform, std::uint8_t displayedOpacity) override;

protected:
    Sprite();

private:
    Texture* texture_ = nullptr;  // retained
    Rect textureRect_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendMode blend_ = BlendMode::ALPHA;
};

}  // namespace felt
