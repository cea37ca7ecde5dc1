// The four card-face styles and their atlases.
#pragma once

#include <cairo.h>

#include "Output.h"
#include "Suits.h"

namespace assetgen {

constexpr int kCardWidth = 90;    // pixels of every face frame and card back
constexpr int kCardHeight = 128;

enum class FaceStyle { CLASSIC, LARGE_INDEX, FOUR_COLOUR, MODERN };
constexpr FaceStyle kFaceStyles[] = {FaceStyle::CLASSIC, FaceStyle::LARGE_INDEX, FaceStyle::FOUR_COLOUR,
                                     FaceStyle::MODERN};

// Draws one face into the box (0, 0) … (90, 128) of the current user space.
void drawFace(cairo_t* cr, FaceStyle style, Suit suit, int rank);

// "cards/Card0N.plist" with its texture (N = 1 + the style's index), at `scale` pixels per point.
void writeFaceAtlas(const Output& out, FaceStyle style, int scale);
// "card_typeN.png": a fan of cards of the style for the theme dialog.
void writeFaceSample(const Output& out, FaceStyle style, int scale);

}  // namespace assetgen
