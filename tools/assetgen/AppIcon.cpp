#include <cmath>

#include "Backs.h"
#include "CardFaces.h"
#include "Generators.h"
#include "Noise.h"

namespace assetgen {

void writeAppIcon(const Output& out) {
    // Felt tile with a fan of cards: a back, the King of hearts and the Ace of spades.
    constexpr int S = 256;
    Canvas c(S, S);
    cairo_t* cr = c.cr();
    roundedRect(cr, 8, 8, S - 16, S - 16, 48);
    fillShadow(cr, S, S, 8, 0, 4, Rgba{0, 0, 0, 0.5});
    cairo_pattern_t* g = cairo_pattern_create_radial(S / 2.0, S * 0.4, 10, S / 2.0, S / 2.0, S * 0.7);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.19, 0.55, 0.32);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.07, 0.3, 0.16);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, hex(0xffffff, 0.18));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);

    // Fanned around a pivot below the cards, like a hand of cards.
    struct Placed {
        double angle;
        int kind;  // 0 back, 1 King of hearts, 2 Ace of spades
    };
    const Placed cards[] = {{-24, 0}, {0, 1}, {24, 2}};
    const double scale = 1.18, pivotX = S / 2.0, pivotY = 228;
    for (const Placed& p : cards) {
        cairo_save(cr);
        cairo_translate(cr, pivotX, pivotY);
        cairo_rotate(cr, p.angle * M_PI / 180);
        cairo_translate(cr, 0, -40);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -kCardWidth / 2.0, -kCardHeight);
        roundedRect(cr, 0, 0, kCardWidth, kCardHeight, 6);
        fillShadow(cr, S, S, 6, 0, 3, Rgba{0, 0, 0, 0.45});
        cairo_new_path(cr);
        if (p.kind == 0) drawCardBack(cr, kRedBack);
        else drawFace(cr, FaceStyle::CLASSIC, p.kind == 1 ? Suit::HEARTS : Suit::SPADES, p.kind == 1 ? 13 : 1);
        cairo_restore(cr);
    }
    out.png(c, "icon/tavolin8.png");
}

}  // namespace assetgen
