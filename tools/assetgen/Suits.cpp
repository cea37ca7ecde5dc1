/*
 * Turns a suit or a rank into what the card art needs: a letter, a colour test, a text, a width
 * ratio or a cairo outline. suitPath is the way in for drawing: it maps a unit box onto the wanted
 * place and size, then calls one shape helper, which only adds to the current path. Filling or
 * stroking is left to the caller, and no state is kept between calls.
 */
#include "Suits.h"

#include <cmath>

namespace assetgen {

char suitLetter(Suit s) {
    switch (s) {
        case Suit::CLUBS: return 'c';
        case Suit::DIAMONDS: return 'd';
        case Suit::HEARTS: return 'h';
        default: return 's';
    }
}

bool isRed(Suit s) { return s == Suit::DIAMONDS || s == Suit::HEARTS; }

// No range check: a rank outside 1 to 13 comes out as its plain number, so 14 gives "14".
std::string rankText(int rank) {
    switch (rank) {
        case 1: return "A";
        case 11: return "J";
        case 12: return "Q";
        case 13: return "K";
        default: return std::to_string(rank);
    }
}

// These ratios follow the outlines below and must change with them: the diamond reaches 0.39 to
// each side, so 0.78, and the spade 0.47, so 0.94.
double suitAspect(Suit suit) {
    switch (suit) {
        case Suit::DIAMONDS: return 0.78;
        case Suit::HEARTS: return 1.04;
        case Suit::CLUBS: return 1.02;
        default: return 0.94;
    }
}

namespace {

// Symbols are drawn in a unit box: x and y from -0.5 to 0.5, y down.
void heart(cairo_t* cr) {
    cairo_move_to(cr, 0, 0.5);
    cairo_curve_to(cr, -0.16, 0.33, -0.52, 0.1, -0.52, -0.19);
    cairo_curve_to(cr, -0.52, -0.39, -0.38, -0.5, -0.25, -0.5);
    cairo_curve_to(cr, -0.11, -0.5, -0.03, -0.42, 0, -0.3);
    cairo_curve_to(cr, 0.03, -0.42, 0.11, -0.5, 0.25, -0.5);
    cairo_curve_to(cr, 0.38, -0.5, 0.52, -0.39, 0.52, -0.19);
    cairo_curve_to(cr, 0.52, 0.1, 0.16, 0.33, 0, 0.5);
    cairo_close_path(cr);
}

void diamond(cairo_t* cr) {
    cairo_move_to(cr, 0, -0.5);
    cairo_curve_to(cr, 0.12, -0.3, 0.26, -0.14, 0.39, 0);
    cairo_curve_to(cr, 0.26, 0.14, 0.12, 0.3, 0, 0.5);
    cairo_curve_to(cr, -0.12, 0.3, -0.26, 0.14, -0.39, 0);
    cairo_curve_to(cr, -0.26, -0.14, -0.12, -0.3, 0, -0.5);
    cairo_close_path(cr);
}

void stem(cairo_t* cr, double top, double halfTop) {
    // Clockwise on screen like the other parts, so that overlaps do not cancel under the winding rule.
    cairo_move_to(cr, halfTop, top);
    cairo_curve_to(cr, halfTop, 0.3, 0.1, 0.44, 0.22, 0.5);
    cairo_line_to(cr, -0.22, 0.5);
    cairo_curve_to(cr, -0.1, 0.44, -halfTop, 0.3, -halfTop, top);
    cairo_close_path(cr);
}

void spade(cairo_t* cr) {
    cairo_move_to(cr, 0, -0.5);
    cairo_curve_to(cr, 0.14, -0.3, 0.47, -0.13, 0.47, 0.11);
    cairo_curve_to(cr, 0.47, 0.28, 0.35, 0.37, 0.23, 0.37);
    cairo_curve_to(cr, 0.12, 0.37, 0.04, 0.31, 0.0, 0.22);
    cairo_curve_to(cr, -0.04, 0.31, -0.12, 0.37, -0.23, 0.37);
    cairo_curve_to(cr, -0.35, 0.37, -0.47, 0.28, -0.47, 0.11);
    cairo_curve_to(cr, -0.47, -0.13, -0.14, -0.3, 0, -0.5);
    cairo_close_path(cr);
    // The stem starts at 0.12, above the notch between the lobes at 0.22, so the two parts overlap
    // without a gap.
    stem(cr, 0.12, 0.045);
}

void club(cairo_t* cr) {
    const double r = 0.225;
    auto circle = [&](double x, double y) {
        // Without a new sub-path, cairo_arc would draw a line from the end of the previous circle
        // to this one.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    };
    circle(0, -0.27);
    circle(-0.28, 0.09);
    circle(0.28, 0.09);
    // This triangle fills the middle that the three circles leave open.
    cairo_move_to(cr, 0, -0.22);
    cairo_line_to(cr, 0.22, 0.1);
    cairo_line_to(cr, -0.22, 0.1);
    cairo_close_path(cr);
    stem(cr, 0.0, 0.05);
}

}  // namespace

// The path must be built inside the save and restore: points are transformed as they are added, so
// the outline stays scaled while the caller's line width is not. With cy 50 and height 100 the
// heart's tip lands at y 100, or at 0 when flipped. A zero height would put the cairo context into
// an error state.
void suitPath(cairo_t* cr, Suit suit, double cx, double cy, double height, bool flipped) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    if (flipped) cairo_rotate(cr, M_PI);
    cairo_scale(cr, height, height);
    switch (suit) {
        case Suit::HEARTS: heart(cr); break;
        case Suit::DIAMONDS: diamond(cr); break;
        case Suit::SPADES: spade(cr); break;
        case Suit::CLUBS: club(cr); break;
    }
    cairo_restore(cr);
}

}  // namespace assetgen
