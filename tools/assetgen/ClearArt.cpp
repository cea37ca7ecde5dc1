/*
 * Draws the artwork for a cleared game: a gold "CLEAR!" logo, a separate crown and a larger banner
 * that combines both. Each block of writeClearArt has its own canvas, paints it from back to front
 * and then writes it out. sparkle and star only add shapes to the path, so several of them share
 * one fill, whereas goldText and crown do their own painting and leave an empty path behind.
 */
#include <cmath>

#include "Generators.h"

namespace assetgen {

namespace {

// A four-pointed twinkle.
void sparkle(cairo_t* cr, double cx, double cy, double r) {
    // Both control points of each curve coincide, 12 percent of the radius from the centre on each
    // axis, which pulls the sides inwards and leaves four sharp tips. With r = 13 they lie 1.56
    // units off the centre lines.
    cairo_move_to(cr, cx, cy - r);
    cairo_curve_to(cr, cx + r * 0.12, cy - r * 0.12, cx + r * 0.12, cy - r * 0.12, cx + r, cy);
    cairo_curve_to(cr, cx + r * 0.12, cy + r * 0.12, cx + r * 0.12, cy + r * 0.12, cx, cy + r);
    cairo_curve_to(cr, cx - r * 0.12, cy + r * 0.12, cx - r * 0.12, cy + r * 0.12, cx - r, cy);
    cairo_curve_to(cr, cx - r * 0.12, cy - r * 0.12, cx - r * 0.12, cy - r * 0.12, cx, cy - r);
    cairo_close_path(cr);
}

// Ten corners at steps of 36 degrees, starting at the top because y grows downwards. Even corners
// lie on r and odd ones on r * inner, so a star of radius 20 has its notches at 9.
void star(cairo_t* cr, double cx, double cy, double r, double inner = 0.45) {
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? r * inner : r;
        const double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// The two middle stops are only a tenth of the height apart, so the gold turns from light to dark
// quickly, like a metallic sheen. y0 and y1 are read in the coordinates in force at the call.
void setGold(cairo_t* cr, double y0, double y1) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0.0, 1.0, 0.93, 0.6);
    cairo_pattern_add_color_stop_rgb(p, 0.45, 1.0, 0.76, 0.16);
    cairo_pattern_add_color_stop_rgb(p, 0.55, 0.93, 0.6, 0.05);
    cairo_pattern_add_color_stop_rgb(p, 1.0, 1.0, 0.8, 0.3);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so releasing ours here does not affect
    // the fill that follows.
    cairo_pattern_destroy(p);
}

// Gold lettering with a dark outline and a drop shadow.
void goldText(cairo_t* cr, int w, int h, const char* text, double size, double cx, double cy, double maxWidth) {
    // One text path serves the shadow, the outline, the gold and the highlight, so every step but
    // the last must preserve it.
    textPathCentered(cr, Font::NOTO_BLACK, size, text, cx, cy, maxWidth);
    fillShadow(cr, w, h, 6, 0, 4, Rgba{0, 0, 0, 0.45});
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, hex(0x5d2c06));
    cairo_set_line_width(cr, 7);
    // The outline is stroked before the gold is filled; the fill covers the inner half of the 7
    // unit line and leaves 3.5 units showing outside the letters.
    cairo_stroke_preserve(cr);
    // The gradient covers 80 percent of the font size around cy: for size 88 at 62 it runs from
    // 26.8 to 97.2.
    setGold(cr, cy - size * 0.4, cy + size * 0.4);
    cairo_fill_preserve(cr);
    setColor(cr, hex(0xfff8e1, 0.9));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// The shape is laid out on a grid 72 units wide and scaled to w, line widths included. At w = 120
// the factor is about 1.67.
void crown(cairo_t* cr, double cx, double cy, double w) {
    const double s = w / 72.0;
    cairo_save(cr);
    // Brings the grid point (36, 26) to (cx, cy), so the crown is placed by its middle and not by
    // its corner.
    cairo_translate(cr, cx - 36 * s, cy - 26 * s);
    cairo_scale(cr, s, s);
    cairo_move_to(cr, 10, 44);
    cairo_line_to(cr, 4, 12);
    cairo_line_to(cr, 21, 26);
    cairo_line_to(cr, 36, 4);
    cairo_line_to(cr, 51, 26);
    cairo_line_to(cr, 68, 12);
    cairo_line_to(cr, 62, 44);
    cairo_close_path(cr);
    setGold(cr, 4, 44);
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x7a3e08));
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // The band starts at 40 while the body ends at 44, so it covers the body's lower outline.
    roundedRect(cr, 9, 40, 54, 9, 2);
    setGold(cr, 40, 49);
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x7a3e08));
    cairo_stroke(cr);
    const Rgba jewels[] = {hex(0xd32f2f), hex(0x1e63d6), hex(0xd32f2f)};
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, 22 + i * 14, 44.5, 2.6, 0, 2 * M_PI);
        setColor(cr, jewels[i]);
        cairo_fill(cr);
    }
    // The same coordinates as the three points of the outline above; moving a point means moving
    // its ball too.
    for (auto [x, y] : {std::pair{4.0, 12.0}, {36.0, 4.0}, {68.0, 12.0}}) {
        cairo_arc(cr, x, y, 3.4, 0, 2 * M_PI);
        setColor(cr, hex(0xfff3c4));
        cairo_fill_preserve(cr);
        setColor(cr, hex(0x7a3e08));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

}  // namespace

void writeClearArt(const Output& out, int scale) {
    {
        constexpr int w = 440, h = 120;
        Canvas c(w, h, scale);
        cairo_t* cr = c.cr();
        goldText(cr, w, h, "CLEAR!", 88, w / 2.0, h / 2.0 + 2, 390);
        setColor(cr, hex(0xfff6d0));
        sparkle(cr, 38, 26, 13);
        sparkle(cr, 404, 88, 11);
        sparkle(cr, 420, 30, 7);
        sparkle(cr, 22, 92, 6);
        // One fill paints all four sparkles, as each is a closed subpath of its own.
        cairo_fill(cr);
        out.png(c, "ui/clear_logo.png");
    }
    {
        constexpr int w = 72, h = 54;
        Canvas c(w, h, scale);
        crown(c.cr(), w / 2.0, h / 2.0, 70);
        out.png(c, "ui/crown.png");
    }
    {
        // Without the clock: a banner with the word, a crown above it and stars around.
        constexpr int w = 480, h = 320;
        Canvas c(w, h, scale);
        cairo_t* cr = c.cr();
        // Ribbon tails.
        for (int side = -1; side <= 1; side += 2) {
            // side mirrors the tail about the middle. The tails start at x = 70 and 410 and end at
            // 8 and 472, just inside the image; the notch lies 20 units further in.
            const double x0 = w / 2.0 + side * 170;
            cairo_move_to(cr, x0, 170);
            cairo_line_to(cr, x0 + side * 62, 170);
            cairo_line_to(cr, x0 + side * 42, 205);
            cairo_line_to(cr, x0 + side * 62, 240);
            cairo_line_to(cr, x0, 240);
            cairo_close_path(cr);
            setColor(cr, hex(0x8e1b2a));
            cairo_fill_preserve(cr);
            setColor(cr, hex(0x4a0d16));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
        // The ribbon spans x 50 to 430 and is painted after the tails, so it hides their inner 20
        // units and they seem to come from behind it.
        roundedRect(cr, w / 2.0 - 190, 150, 380, 110, 10);
        fillShadow(cr, w, h, 8, 0, 5, Rgba{0, 0, 0, 0.45});
        setVerticalGradient(cr, 150, 260, hex(0xd8344a), hex(0xa51f33));
        cairo_fill_preserve(cr);
        setColor(cr, hex(0x4a0d16));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        roundedRect(cr, w / 2.0 - 182, 158, 364, 94, 7);
        setColor(cr, hex(0xffd54f, 0.85));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        goldText(cr, w, h, "CLEAR!", 76, w / 2.0, 205, 330);
        // At this size the crown's band ends at about y = 130, which leaves 20 units above the
        // ribbon.
        crown(cr, w / 2.0, 92, 120);
        setColor(cr, hex(0xffd54f));
        star(cr, 110, 96, 20);
        star(cr, 370, 96, 20);
        star(cr, 60, 140, 11);
        star(cr, 420, 140, 11);
        // All four stars are filled and then outlined from the one path.
        cairo_fill_preserve(cr);
        setColor(cr, hex(0x7a3e08));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        setColor(cr, hex(0xfff6d0));
        sparkle(cr, 160, 40, 12);
        sparkle(cr, 330, 30, 9);
        sparkle(cr, 90, 290, 10);
        sparkle(cr, 400, 285, 13);
        sparkle(cr, 240, 300, 8);
        cairo_fill(cr);
        out.png(c, "ui/clear_no_time.png");
    }
}

}  // namespace assetgen
