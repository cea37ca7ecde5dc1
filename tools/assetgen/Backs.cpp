#include "Backs.h"

#include <cmath>

#include "CardFaces.h"
#include "Generators.h"

namespace assetgen {

const BackPalette kBlueBack{hex(0x1c4a86), hex(0x3d78c2), hex(0xe8c25a)};
const BackPalette kGreenBack{hex(0x1b6341), hex(0x35996a), hex(0xe8c25a)};
const BackPalette kRedBack{hex(0x8c1a2b), hex(0xc23a4f), hex(0xe8c25a)};

namespace {

constexpr double W = kCardWidth, H = kCardHeight;

// The emblem: a little pyramid of six cards in an oval, the game in miniature.
void emblem(cairo_t* cr, const BackPalette& p) {
    const double cx = W / 2, cy = H / 2;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 1.0, 1.25);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 21, 0, 2 * M_PI);
    cairo_restore(cr);
    setColor(cr, p.base.darker(0.25));
    cairo_fill_preserve(cr);
    setColor(cr, p.accent);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 1.0, 1.25);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 17.5, 0, 2 * M_PI);
    cairo_restore(cr);
    setColor(cr, p.accent.withAlpha(0.6));
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);

    const double cw = 8, ch = 11, gap = 1.6;
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i <= row; ++i) {
            const double x = cx - (row + 1) * (cw + gap) / 2 + i * (cw + gap) + gap / 2;
            const double y = cy - 16 + row * 9.5;
            roundedRect(cr, x, y, cw, ch, 1.5);
            setColor(cr, row == 0 ? p.accent : hex(0xfbf7ec));
            cairo_fill_preserve(cr);
            setColor(cr, p.base.darker(0.3));
            cairo_set_line_width(cr, 0.7);
            cairo_stroke(cr);
        }
}

}  // namespace

void drawCardBack(cairo_t* cr, const BackPalette& p) {
    cairo_save(cr);
    // White border with a grey edge, like a printed card.
    roundedRect(cr, 0.5, 0.5, W - 1, H - 1, 6);
    setVerticalGradient(cr, 0, H, hex(0xffffff), hex(0xf0eee8));
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x7f7b74));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    const double inset = 5;
    roundedRect(cr, inset, inset, W - 2 * inset, H - 2 * inset, 3);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(W / 2, H / 2, 5, W / 2, H / 2, 80);
    cairo_pattern_add_color_stop_rgb(g, 0, p.base.lighter(0.12).r, p.base.lighter(0.12).g, p.base.lighter(0.12).b);
    cairo_pattern_add_color_stop_rgb(g, 1, p.base.darker(0.15).r, p.base.darker(0.15).g, p.base.darker(0.15).b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);

    // Lattice of double diagonal lines with dots where they cross.
    const double step = 10;
    cairo_set_line_width(cr, 0.7);
    setColor(cr, p.line);
    for (double d = -H; d < W + H; d += step) {
        for (double off : {-1.1, 1.1}) {
            cairo_move_to(cr, d + off, 0);
            cairo_line_to(cr, d + off + H, H);
            cairo_move_to(cr, d + off, 0);
            cairo_line_to(cr, d + off - H, H);
        }
    }
    cairo_stroke(cr);
    // The lines are x - y = d and x + y = d with d = -H (mod step); they cross where y is a
    // multiple of step / 2 and x = y - H (mod step).
    setColor(cr, p.accent.withAlpha(0.85));
    for (int y = 0; y <= int(H); y += int(step / 2)) {
        const int first = ((y - int(H)) % int(step) + int(step)) % int(step);
        for (int x = first; x <= int(W); x += int(step)) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, y, 0.9, 0, 2 * M_PI);
        }
    }
    cairo_fill(cr);
    cairo_restore(cr);

    // Inner rule.
    roundedRect(cr, inset + 2.5, inset + 2.5, W - 2 * inset - 5, H - 2 * inset - 5, 2);
    setColor(cr, hex(0xfbf7ec, 0.8));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);

    emblem(cr, p);
    cairo_restore(cr);
}

void writeCardBacks(const Output& out, int scale) {
    const std::pair<const char*, const BackPalette*> backs[] = {
        {"card_back.png", &kBlueBack}, {"card_back_green.png", &kGreenBack}, {"card_back_red.png", &kRedBack}};
    for (auto [name, palette] : backs) {
        Canvas c(kCardWidth, kCardHeight, scale);
        drawCardBack(c.cr(), *palette);
        out.png(c, name);
    }

    {  // The empty card slot: a shallow recess with a light rim, visible on the dark table and on
       // the light theme dialog (where it stands in for a missing picture).
        Canvas c(kCardWidth, kCardHeight, scale);
        cairo_t* cr = c.cr();
        roundedRect(cr, 1, 1, W - 2, H - 2, 6);
        setColor(cr, hex(0x000000, 0.16));
        cairo_fill_preserve(cr);
        setColor(cr, hex(0x000000, 0.3));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        roundedRect(cr, 2.5, 2.5, W - 5, H - 5, 5);
        setColor(cr, hex(0xffffff, 0.6));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        roundedRect(cr, 8, 8, W - 16, H - 16, 3);
        setColor(cr, hex(0xffffff, 0.2));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        out.png(c, "card_base.png");
    }

    {  // The frame laid over a colour or photo back: opaque border, transparent inside.
        Canvas c(kCardWidth, kCardHeight, scale);
        cairo_t* cr = c.cr();
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        roundedRect(cr, 0.5, 0.5, W - 1, H - 1, 6);
        roundedRect(cr, 5, 5, W - 10, H - 10, 3);
        setVerticalGradient(cr, 0, H, hex(0xffffff), hex(0xf0eee8));
        cairo_fill(cr);
        roundedRect(cr, 0.5, 0.5, W - 1, H - 1, 6);
        setColor(cr, hex(0x7f7b74));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        roundedRect(cr, 5, 5, W - 10, H - 10, 3);
        setColor(cr, hex(0x000000, 0.25));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        out.png(c, "card_frame.png");
    }

    // Selection marks of the theme dialog: rings that frame the chosen item (the effect mark is
    // drawn over its item, so the inside must stay clear).
    auto ring = [&](int w, int h, const char* name) {
        Canvas c(w, h, scale);
        cairo_t* cr = c.cr();
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        roundedRect(cr, 1, 1, w - 2, h - 2, 10);
        roundedRect(cr, 6.5, 6.5, w - 13, h - 13, 6);
        setVerticalGradient(cr, 0, h, hex(0x8bc34a), hex(0x558b2f));
        cairo_fill(cr);
        roundedRect(cr, 1.5, 1.5, w - 3, h - 3, 9.5);
        setColor(cr, hex(0x33691e, 0.8));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        out.png(c, name);
    };
    ring(kCardWidth + 14, kCardHeight + 14, "selected_card_back.png");
    ring(90 + 14, 135 + 14, "selected_background_s.png");

    {  // The face-style cursor, under the chosen sample row.
        const int w = 540, h = 142;
        Canvas c(w, h, scale);
        cairo_t* cr = c.cr();
        roundedRect(cr, 1.5, 1.5, w - 3, h - 3, 14);
        setVerticalGradient(cr, 0, h, hex(0x9ccc65, 0.55), hex(0x7cb342, 0.55));
        cairo_fill_preserve(cr);
        setColor(cr, hex(0x558b2f));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        out.png(c, "cursor.png");
    }
}

}  // namespace assetgen
