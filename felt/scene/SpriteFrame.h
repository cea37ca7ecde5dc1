// A named rectangle of a texture (an atlas entry). Rectangles are in the texture's points (its
// pixels divided by its scale), origin top left.
#pragma once

#include "felt/base/Geometry.h"
#include "felt/base/Ref.h"

namespace felt {

class Texture;

class SpriteFrame : public Ref {
public:
    // Retains `texture`.
    static SpriteFrame* create(Texture* texture, const Rect& rect);
    bool init(Texture* texture, const Rect& rect);
    ~SpriteFrame() override;

    Texture* getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }

private:
    SpriteFrame() = default;
    Texture* texture_ = nullptr;  // retained
    Rect rect_;
};

}  // namespace felt
