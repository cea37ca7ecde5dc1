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

// "cards/Card01.plist" … "cards/Card04.plist" with their textures.
void writeFaceAtlases(const Output& out);
// "card_type1.png" … "card_type4.png": a fan of cards of each style for the theme dialog.
void writeFaceSamples(const Output& out);

}  // namespace assetgen
