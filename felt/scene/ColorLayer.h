// A layer filled with one colour (RGBA). Its content size defaults to the window's design size.
// The colour's alpha is its opacity; both are multiplied with the ancestors' opacity when drawn.
#pragma once

#include "felt/scene/Layer.h"

namespace felt {

class ColorLayer : public Layer {
public:
    static ColorLayer* create();
    static ColorLayer* create(const Color4B& color);
    static ColorLayer* create(const Color4B& color, float width, float height);

    bool init() override;
    bool initWithColor(const Color4B& color, float width, float height);

    void draw(Renderer& renderer, const Transform2D& transform, std::uint8_t displayedOpacity) override;

protected:
    ColorLayer();
};

}  // namespace felt
