// Card backs, shared with the app icon.
#pragma once

#include <cairo.h>

#include "Canvas.h"

namespace assetgen {

struct BackPalette {
    Rgba base, line, accent;
};

extern const BackPalette kBlueBack, kGreenBack, kRedBack;

// Draws a card back into the box (0, 0) … (90, 128) of the current user space.
void drawCardBack(cairo_t* cr, const BackPalette& p);

}  // namespace assetgen
