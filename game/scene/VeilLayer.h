// A translucent colour layer whose children keep their own opacity: the table's top and bottom bars
// and the veil of the clear display. A colour layer's alpha is its node opacity, which children
// inherit: the white captions of a bar of alpha 120 would be drawn grey and the falling cards on the
// clear display's veil nearly transparent. This one draws its alpha itself and leaves the node opaque.
#pragma once

#include <cstdint>

#include "felt/base/Geometry.h"
#include "felt/scene/ColorLayer.h"

class VeilLayer : public felt::ColorLayer {
public:
    // `size` in points; `colour.a` is the veil's own alpha.
    static VeilLayer* create(const felt::Color4B& colour, const felt::Size& size);
    // A veil of the whole design area that also covers the margins of a window of another shape
    // (the clear display's); the bars keep their own size.
    void setCoversView(bool covers) { coversView_ = covers; }

    void draw(felt::Renderer& renderer, const felt::Transform2D& transform,
              std::uint8_t displayedOpacity) override;

protected:
    bool initVeil(const felt::Color4B& colour, const felt::Size& size);

private:
    std::uint8_t alpha_ = 255;
    bool coversView_ = false;
};
