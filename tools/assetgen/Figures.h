// Court figures: the King, Queen and Jack as small bust portraits drawn with vector shapes.
#pragma once

#include <cairo.h>

#include "Canvas.h"
#include "Suits.h"

namespace assetgen {

struct FigurePalette {
    Rgba primary;    // robe
    Rgba secondary;  // gold trims, crown
    Rgba tertiary;   // second cloth colour
    Rgba skin{hex(0xf4d3b0)};
    Rgba hair{hex(0x6b4226)};
    Rgba outline{hex(0x2a2222)};
};

// The palette of a court card of `suit`, in the colours of a style.
FigurePalette figurePalette(Suit suit, const Rgba& suitColor);

// Draws the upper half of a court figure: the box x -28 … 28, y -50 … 0, where y 0 is the line the
// figure is cut at (the card's middle for a mirrored court). `flat` drops the outlines and shading.
void drawFigureHalf(cairo_t* cr, int rank, Suit suit, const FigurePalette& p, bool flat);

}  // namespace assetgen
