// The four suit symbols as vector paths, and the card ranks.
#pragma once

#include <cairo.h>

#include <string>

namespace assetgen {

// In the order of the frame-name letters: c, d, h, s.
enum class Suit { CLUBS, DIAMONDS, HEARTS, SPADES };
constexpr Suit kSuits[] = {Suit::CLUBS, Suit::DIAMONDS, Suit::HEARTS, Suit::SPADES};

char suitLetter(Suit s);
bool isRed(Suit s);
// "A", "2" … "10", "J", "Q", "K" for 1 … 13.
std::string rankText(int rank);

// Adds the suit's outline to the current path: centred on (cx, cy), `height` pixels tall (the width
// follows the symbol's proportions), upside down when `flipped`.
void suitPath(cairo_t* cr, Suit suit, double cx, double cy, double height, bool flipped = false);
// Width of the symbol relative to its height.
double suitAspect(Suit suit);

}  // namespace assetgen
