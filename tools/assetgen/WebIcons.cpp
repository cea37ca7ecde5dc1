// The browser build's icons (asked for alone: assetgen --out SITE --only webicons): the app icon's
// felt and fan of cards drawn at the sizes phones and browsers ask a web app for, into icons/ of the
// site beside the page (web/CMakeLists.txt), not into the game's assets.
//  - icon-192.png, icon-512.png: the desktop icon's rounded tile with its shadow (purpose "any").
//  - icon-maskable-192.png, icon-maskable-512.png: felt to the edges, the fan inside the middle 80 %
//    (the circle every launcher's mask keeps), for launchers that cut their own shape.
//  - apple-touch-icon.png (180): felt to the edges; iOS rounds the corners itself.
#include <cmath>
#include <string>

#include "Backs.h"
#include "CardFaces.h"
#include "Generators.h"

namespace assetgen {

namespace {

constexpr double kArt = 256;  // the icon's drawing, in points of the desktop icon

void feltSource(cairo_t* cr) {
    cairo_pattern_t* g = cairo_pattern_create_radial(kArt / 2, kArt * 0.4, 10, kArt / 2, kArt / 2, kArt * 0.7);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.19, 0.55, 0.32);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.07, 0.3, 0.16);
    cairo_set_source(cr, g);
    cairo_pattern_destroy(g);
}

// The back, the King of hearts and the Ace of spades fanned around a pivot below them, in the art's
// points; `k` is the canvas's pixels per art point (the shadows' blur is in pixels).
void drawFan(cairo_t* cr, int size, double k) {
    const double angles[] = {-24, 0, 24};
    for (int kind = 0; kind < 3; ++kind) {
        cairo_save(cr);
        cairo_translate(cr, kArt / 2, 228);
        cairo_rotate(cr, angles[kind] * M_PI / 180);
        cairo_translate(cr, 0, -40);
        cairo_scale(cr, 1.18, 1.18);
        cairo_translate(cr, -kCardWidth / 2.0, -kCardHeight);
        roundedRect(cr, 0, 0, kCardWidth, kCardHeight, 6);
        fillShadow(cr, size, size, 6 * k, 0, 3 * k, Rgba{0, 0, 0, 0.45});
        cairo_new_path(cr);
        if (kind == 0) drawCardBack(cr, kRedBack);
        else drawFace(cr, FaceStyle::CLASSIC, kind == 1 ? Suit::HEARTS : Suit::SPADES, kind == 1 ? 13 : 1);
        cairo_restore(cr);
    }
}

void writeTile(const Output& out, int size) {
    Canvas c(size, size);
    cairo_t* cr = c.cr();
    const double k = size / kArt;
    cairo_scale(cr, k, k);
    roundedRect(cr, 8, 8, kArt - 16, kArt - 16, 48);
    fillShadow(cr, size, size, 8 * k, 0, 4 * k, Rgba{0, 0, 0, 0.5});
    feltSource(cr);
    cairo_fill_preserve(cr);
    setColor(cr, hex(0xffffff, 0.18));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    drawFan(cr, size, k);
    out.png(c, "icons/icon-" + std::to_string(size) + ".png");
}

void writeFullBleed(const Output& out, int size, const std::string& name) {
    Canvas c(size, size);
    cairo_t* cr = c.cr();
    const double k = size / kArt;
    cairo_scale(cr, k, k);
    cairo_rectangle(cr, 0, 0, kArt, kArt);
    feltSource(cr);
    cairo_fill(cr);
    // The fan (about 180 x 185 art points around (128, 120)) inside the circle every mask keeps.
    const double fit = 0.68;
    cairo_translate(cr, kArt / 2, kArt / 2);
    cairo_scale(cr, fit, fit);
    cairo_translate(cr, -kArt / 2, -120);
    drawFan(cr, size, k * fit);
    out.png(c, name);
}

}  // namespace

void writeWebIcons(const Output& out) {
    for (int size : {192, 512}) {
        writeTile(out, size);
        writeFullBleed(out, size, "icons/icon-maskable-" + std::to_string(size) + ".png");
    }
    writeFullBleed(out, 180, "icons/apple-touch-icon.png");
}

}  // namespace assetgen
