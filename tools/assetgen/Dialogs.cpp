/*
 * Draws the images for dialogs and controls: panels, check boxes, slider parts, a divider, the
 * stock counter badge and the draw button. writeDialogs calls one helper per group, and each image
 * gets its own canvas, which is painted in layers and written under a fixed name. Sizes are in
 * points, and the scale goes to the canvas alone. States of one control share their geometry, so
 * that swapping the images does not make it jump.
 */
#include <cmath>

#include "Generators.h"

namespace assetgen {

namespace {

// Colours and corner radius of a panel; size and margin are separate arguments, so panels of
// different sizes can share a look. The initialisers below go by field order.
struct PanelLook {
    Rgba top, bottom, border, innerLine;
    double radius;
};

const PanelLook kLight{hex(0xffffff), hex(0xf2efe8), hex(0xcfc8b8), hex(0x8bc34a, 0.55), 24};
const PanelLook kDark{hex(0x34434c, 0.97), hex(0x222c32, 0.97), hex(0xffffff, 0.16), hex(0x8bc34a, 0.45), 22};

// A rounded panel with a soft drop shadow inside the image's margin.
void panel(const Output& out, int scale, const char* name, int w, int h, const PanelLook& look, int margin) {
    Canvas c(w, h, scale);
    cairo_t* cr = c.cr();
    // The top margin is only 0.7 of the side margin and the bottom keeps the full one, because the
    // shadow falls downwards. With a margin of 12 and a height of 560 the panel runs from y = 8.4
    // to 548.
    const double x = margin, y = margin * 0.7, pw = w - 2.0 * margin, ph = h - 1.7 * margin;
    roundedRect(cr, x, y, pw, ph, look.radius);
    fillShadow(cr, w, h, margin * 0.9, 0, margin * 0.3, Rgba{0, 0, 0, 0.45});
    setVerticalGradient(cr, y, y + ph, look.top, look.bottom);
    cairo_fill(cr);
    // A soft highlight along the top edge.
    roundedRect(cr, x, y, pw, ph, look.radius);
    cairo_save(cr);
    cairo_clip(cr);
    // Past its end the gradient goes on fully transparent, so painting the whole clipped panel
    // brightens only the top 40 units.
    setVerticalGradient(cr, y, y + 40, hex(0xffffff, 0.10), hex(0xffffff, 0));
    cairo_paint(cr);
    // Removes the clip, which would cut off the outer half of the border line drawn next.
    cairo_restore(cr);
    roundedRect(cr, x + 0.5, y + 0.5, pw - 1, ph - 1, look.radius);
    setColor(cr, look.border);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The radius shrinks along with the inset, so the inner line's corners roughly follow the
    // border's; a radius of 22 becomes 16.
    roundedRect(cr, x + 7.5, y + 7.5, pw - 15, ph - 15, look.radius - 6);
    setColor(cr, look.innerLine);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    out.png(c, name);
}

// Strokes with the caller's colour and line width, so both must be set first. The round cap and
// join it sets remain on the context.
void checkMark(cairo_t* cr, double cx, double cy, double s) {
    cairo_move_to(cr, cx - 0.36 * s, cy + 0.02 * s);
    cairo_line_to(cr, cx - 0.1 * s, cy + 0.28 * s);
    cairo_line_to(cr, cx + 0.38 * s, cy - 0.26 * s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void checkBoxes(const Output& out, int scale) {
    constexpr int S = 56;
    // box is a double, so the division is exact: the box starts at 12 and ends at 44, and the
    // space around it leaves room for the halo of the pressed state.
    constexpr double box = 32, r = 5, o = (S - box) / 2;
    auto outline = [&](cairo_t* cr, const Rgba& color) {
        // The inset is half the line width, so the outline's outer edge falls on the same 12 to 44
        // square that the filled box covers.
        roundedRect(cr, o + 1.5, o + 1.5, box - 3, box - 3, r);
        setColor(cr, color);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    };
    auto filled = [&](cairo_t* cr, const Rgba& fill, const Rgba& mark) {
        roundedRect(cr, o, o, box, box, r);
        setColor(cr, fill);
        cairo_fill(cr);
        setColor(cr, mark);
        cairo_set_line_width(cr, 4);
        checkMark(cr, S / 2.0, S / 2.0, box * 0.8);
    };
    {
        Canvas c(S, S, scale);
        outline(c.cr(), hex(0xffffff, 0.9));
        out.png(c, "ui/check_box_normal.png");
    }
    {
        Canvas c(S, S, scale);
        // The halo goes down before the box so that the outline stays clear on top; its radius of
        // 27 stops one unit short of the image's edge.
        cairo_arc(c.cr(), S / 2.0, S / 2.0, S / 2.0 - 1, 0, 2 * M_PI);
        setColor(c.cr(), hex(0x8bc34a, 0.3));
        cairo_fill(c.cr());
        outline(c.cr(), hex(0xffffff));
        out.png(c, "ui/check_box_normal_press.png");
    }
    {
        Canvas c(S, S, scale);
        filled(c.cr(), hex(0x8bc34a), hex(0xffffff));
        out.png(c, "ui/check_box_active.png");
    }
    {
        Canvas c(S, S, scale);
        outline(c.cr(), hex(0xffffff, 0.35));
        out.png(c, "ui/check_box_normal_disable.png");
    }
    {
        Canvas c(S, S, scale);
        filled(c.cr(), hex(0x9e9e9e, 0.6), hex(0xffffff, 0.7));
        out.png(c, "ui/check_box_active_disable.png");
    }
}

void slider(const Output& out, int scale) {
    constexpr int w = 270, h = 12;
    {
        Canvas c(w, h, scale);
        // The bar is h - 5 = 7 units high, so a radius of 3.5 rounds its ends completely.
        roundedRect(c.cr(), 0.5, 2.5, w - 1, h - 5, 3.5);
        setColor(c.cr(), hex(0xb0bec5));
        cairo_fill_preserve(c.cr());
        setColor(c.cr(), hex(0x78909c));
        cairo_set_line_width(c.cr(), 1);
        cairo_stroke(c.cr());
        out.png(c, "ui/sliderTrack.png");
    }
    {
        Canvas c(w, h, scale);
        // Must keep the same rectangle as the track, so that the filled part lies exactly over it.
        roundedRect(c.cr(), 0.5, 2.5, w - 1, h - 5, 3.5);
        setVerticalGradient(c.cr(), 2, h - 2, hex(0x9ccc65), hex(0x689f38));
        cairo_fill_preserve(c.cr());
        setColor(c.cr(), hex(0x558b2f));
        cairo_set_line_width(c.cr(), 1);
        cairo_stroke(c.cr());
        out.png(c, "ui/sliderProgress.png");
    }
    {
        constexpr int S = 40;
        Canvas c(S, S, scale);
        cairo_t* cr = c.cr();
        // The centre sits one unit above the middle to leave room for the shadow below. The circle
        // spans y 5 to 33, the range of the gradient that follows.
        cairo_arc(cr, S / 2.0, S / 2.0 - 1, 14, 0, 2 * M_PI);
        fillShadow(cr, S, S, 4, 0, 1.5, Rgba{0, 0, 0, 0.5});
        setVerticalGradient(cr, 5, 33, hex(0xffffff), hex(0xeceff1));
        cairo_fill_preserve(cr);
        setColor(cr, hex(0x689f38));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        cairo_arc(cr, S / 2.0, S / 2.0 - 1, 4.5, 0, 2 * M_PI);
        setColor(cr, hex(0x8bc34a));
        cairo_fill(cr);
        out.png(c, "ui/switch-thumb.png");
    }
}

void divider(const Output& out, int scale) {
    constexpr int w = 640, h = 50;
    Canvas c(w, h, scale);
    // The line is 600 units long, so the stops at 0.12 and 0.88 put its full strength between x =
    // 92 and 548, with a fade to nothing at either end.
    cairo_pattern_t* p = cairo_pattern_create_linear(20, 0, w - 20, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.12, 1, 1, 1, 0.3);
    cairo_pattern_add_color_stop_rgba(p, 0.88, 1, 1, 1, 0.3);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_rectangle(c.cr(), 20, 24, w - 40, 2);
    cairo_set_source(c.cr(), p);
    cairo_fill(c.cr());
    cairo_pattern_destroy(p);
    out.png(c, "ui/divider.png");
}

void stockArea(const Output& out, int scale) {
    {  // Counter badge between the two card slots; the label (38 px, white) sits in its centre.
        constexpr int S = 72;
        Canvas c(S, S, scale);
        cairo_t* cr = c.cr();
        // A radius of 31 in a 72 unit image leaves 5 units all round for the outline and the
        // shadow.
        cairo_arc(cr, S / 2.0, S / 2.0, 31, 0, 2 * M_PI);
        fillShadow(cr, S, S, 4, 0, 1.5, Rgba{0, 0, 0, 0.45});
        setVerticalGradient(cr, 5, S - 5, hex(0x2f3b42, 0.92), hex(0x161d21, 0.92));
        cairo_fill_preserve(cr);
        setColor(cr, hex(0xffffff, 0.65));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        out.png(c, "stack_num_bg.png");
    }
    // The draw button: a pill with a little deck and an arrow towards the waste.
    auto drawButton = [&](const char* name, const Rgba& top, const Rgba& bottom, double alpha) {
        constexpr int w = 200, h = 76;
        Canvas c(w, h, scale);
        cairo_t* cr = c.cr();
        // Everything is drawn into a group first and blended once at the end. Applying alpha to
        // each shape instead would let the pill show through the deck and the arrow.
        cairo_push_group(cr);
        // The pill is 63 units high, and a radius of half that makes its ends semicircles.
        roundedRect(cr, 6, 5, w - 12, h - 13, (h - 13) / 2.0);
        fillShadow(cr, w, h, 5, 0, 2, Rgba{0, 0, 0, 0.45});
        setVerticalGradient(cr, 5, h - 8, top, bottom);
        cairo_fill_preserve(cr);
        setColor(cr, hex(0xffffff, 0.45));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        // Deck: three offset cards.
        const double cx = 64, cy = 36;
        // Counts down so that the front card, the only one in solid white, is painted last. Each
        // card behind it is shifted 3 units right and 2.5 up.
        for (int i = 2; i >= 0; --i) {
            roundedRect(cr, cx - 12 + i * 3, cy - 17 + i * -2.5, 22, 30, 3);
            setColor(cr, i == 0 ? hex(0xffffff) : hex(0xffffff, 0.75));
            cairo_fill_preserve(cr);
            setColor(cr, bottom.darker(0.3));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        // Arrow.
        setColor(cr, hex(0xffffff));
        // The arrow is symmetrical about y = 36.5, which is also the middle of the pill (5 + 63 /
        // 2).
        cairo_move_to(cr, 100, 31);
        cairo_line_to(cr, 124, 31);
        cairo_line_to(cr, 124, 22);
        cairo_line_to(cr, 142, 36.5);
        cairo_line_to(cr, 124, 51);
        cairo_line_to(cr, 124, 42);
        cairo_line_to(cr, 100, 42);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_pop_group_to_source(cr);
        // This is the only place where alpha takes effect: 1.0 leaves the button as drawn, and
        // 0.55 fades it as a whole, shadow included.
        cairo_paint_with_alpha(cr, alpha);
        out.png(c, name);
    };
    drawButton("draw.png", hex(0x8bc34a), hex(0x558b2f), 1.0);
    drawButton("draw_disable.png", hex(0x9e9e9e), hex(0x6d6d6d), 0.55);
}

}  // namespace

void writeDialogs(const Output& out, int scale) {
    // Light panels carry dark text (clear display, save notices, statistics); dark ones white text.
    panel(out, scale, "ui/dlg.png", 600, 560, kLight, 12);
    panel(out, scale, "ui/bg2.png", 600, 750, kLight, 12);
    panel(out, scale, "ui/dlg_min.png", 480, 400, kDark, 12);
    // The smaller margin of 8 also shrinks the shadow, since panel derives its blur and offset
    // from the margin.
    panel(out, scale, "ui/confirm.png", 542, 202, kDark, 8);
    checkBoxes(out, scale);
    slider(out, scale);
    divider(out, scale);
    stockArea(out, scale);
}

}  // namespace assetgen
