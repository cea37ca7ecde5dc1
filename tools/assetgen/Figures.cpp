/*
 * Builds each court figure from cairo paths in a box where y points down and the cut line is y 0,
 * so heights on the figure are negative. drawFigureHalf paints robe, head, headwear and prop in
 * that order, and a later part covers whatever it overlaps. The parts share only the cairo context
 * and the palette. Each part finishes its path with a fill or a stroke, so the next one starts
 * from an empty path.
 */
#include "Figures.h"

#include <cmath>

namespace assetgen {

// Skin and outline keep the defaults of the struct. The tertiary colour contrasts with the suit: a
// blue for red suits, a red for the others.
FigurePalette figurePalette(Suit suit, const Rgba& suitColor) {
    FigurePalette p;
    p.primary = suitColor;
    p.secondary = hex(0xe3b23c);
    p.tertiary = isRed(suit) ? hex(0x2f5da8) : hex(0xc0392b);
    // Clubs and diamonds get a lighter brown, so one black and one red suit differ in hair from
    // the other of their colour.
    if (suit == Suit::CLUBS || suit == Suit::DIAMONDS) p.hair = hex(0x8a5a2b);
    return p;
}

namespace {

// Consumes the current path. A flat figure gets the fill alone; otherwise the path is kept for the
// outline, because a plain cairo_fill would clear it and leave nothing to stroke. The pen is
// centred on the edge, so a width of 0.7 reaches 0.35 outside the shape.
void fillStroke(cairo_t* cr, const Rgba& fill, const FigurePalette& p, bool flat, double width = 0.7) {
    setColor(cr, fill);
    if (flat) {
        cairo_fill(cr);
        return;
    }
    cairo_fill_preserve(cr);
    setColor(cr, p.outline);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Adds an ellipse to the current path without painting it. The unit circle is scaled only while
// the arc is added; restoring brings back the old matrix but keeps the path, so a later stroke has
// an even width. Both radii must be non-zero, or the scaled matrix cannot be inverted.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void robe(cairo_t* cr, int rank, const FigurePalette& p, bool flat) {
    cairo_move_to(cr, -25, 0);
    cairo_line_to(cr, -23, -11);
    cairo_curve_to(cr, -20, -17, -13, -19.5, -6, -20.5);
    cairo_line_to(cr, 6, -20.5);
    cairo_curve_to(cr, 13, -19.5, 20, -17, 23, -11);
    cairo_line_to(cr, 25, 0);
    cairo_close_path(cr);
    fillStroke(cr, p.primary, p, flat);

    // Sleeves / shoulder pieces in the second cloth colour.
    for (int side = -1; side <= 1; side += 2) {
        // Multiplying each x by side mirrors the piece: 23 becomes -23 on the left. Each side is
        // painted before the next begins.
        cairo_move_to(cr, side * 23, -11);
        cairo_curve_to(cr, side * 21, -16, side * 16, -18.5, side * 11, -19.5);
        cairo_curve_to(cr, side * 13, -13, side * 15, -6, side * 16, 0);
        cairo_line_to(cr, side * 25, 0);
        cairo_close_path(cr);
        fillStroke(cr, p.tertiary, p, flat);
    }
    // Central band with studs.
    cairo_rectangle(cr, -4.5, -20, 9, 20);
    fillStroke(cr, p.secondary, p, flat, 0.5);
    setColor(cr, rank == 12 ? p.tertiary : p.primary);
    // Gives four studs, at y -16, -11, -6 and -1, painted by the single fill after the loop.
    // Starting a new sub-path keeps cairo from joining one circle to the next with a line.
    for (double y = -16; y < 0; y += 5) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, y, 1.3, 0, 2 * M_PI);
    }
    cairo_fill(cr);
    if (!flat) {  // a little shading of the folds
        // Black at 12 percent darkens the robe below it. The strip lies between the left sleeve
        // and the central band, so it touches neither.
        setColor(cr, Rgba{0, 0, 0, 0.12});
        cairo_move_to(cr, -12, 0);
        cairo_curve_to(cr, -11, -8, -9, -14, -8, -19);
        cairo_line_to(cr, -6, -19);
        cairo_curve_to(cr, -7, -12, -8, -6, -8, 0);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

// Works from back to front: hair, collar, neck, face, features, then the beard or fringe. The King
// gets no hair at the back; his is added at the temples after the beard.
void head(cairo_t* cr, int rank, const FigurePalette& p, bool flat) {
    // Hair behind the head: long for the Queen, a bob for the Jack.
    if (rank == 12) {
        // Drawn over the robe and down to y -15, so the long hair lies on the shoulders. The
        // collar, painted next, covers its middle.
        cairo_move_to(cr, -8.5, -30);
        cairo_curve_to(cr, -10.5, -24, -10, -19, -12, -15);
        cairo_line_to(cr, 12, -15);
        cairo_curve_to(cr, 10, -19, 10.5, -24, 8.5, -30);
        cairo_curve_to(cr, 8, -38, -8, -38, -8.5, -30);
        cairo_close_path(cr);
        fillStroke(cr, p.hair, p, flat);
    } else if (rank == 11) {
        cairo_move_to(cr, -8.2, -29);
        cairo_curve_to(cr, -9, -25, -8.5, -23, -7.5, -21.5);
        cairo_line_to(cr, 7.5, -21.5);
        cairo_curve_to(cr, 8.5, -23, 9, -25, 8.2, -29);
        cairo_curve_to(cr, 8, -37, -8, -37, -8.2, -29);
        cairo_close_path(cr);
        fillStroke(cr, p.hair, p, flat);
    }
    // Ruff collar and neck.
    ellipse(cr, 0, -20.5, 9.5, 3.2);
    fillStroke(cr, hex(0xfbfbf6), p, flat, 0.5);
    // The face ellipse reaches down to y -21.9, so of this neck only about 1.4 units stay visible
    // above the collar's centre.
    cairo_rectangle(cr, -2.6, -24.5, 5.2, 4);
    setColor(cr, p.skin.darker(0.08));
    cairo_fill(cr);
    // Face.
    ellipse(cr, 0, -29.5, 6.6, 7.6);
    fillStroke(cr, p.skin, p, flat);
    // Features.
    setColor(cr, p.outline);
    // Eyes, brows and nose use the outline colour even on a flat figure, since they are features
    // and not edges.
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, side * 2.5, -30.5, 0.85, 0, 2 * M_PI);
    }
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.55);
    cairo_move_to(cr, -3.8, -32.6);
    cairo_line_to(cr, -1.4, -32.9);
    cairo_move_to(cr, 3.8, -32.6);
    cairo_line_to(cr, 1.4, -32.9);
    cairo_move_to(cr, 0, -30);
    cairo_line_to(cr, -0.7, -27.8);
    cairo_line_to(cr, 0.3, -27.6);
    cairo_stroke(cr);
    setColor(cr, hex(0xb8323a));
    // The control points have the larger y and so lie lower, which bends the mouth into a smile.
    cairo_move_to(cr, -1.6, -25.6);
    cairo_curve_to(cr, -0.6, -24.8, 0.6, -24.8, 1.6, -25.6);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    if (!flat) {  // cheeks
        setColor(cr, Rgba{0.9, 0.35, 0.35, 0.25});
        ellipse(cr, -3.8, -27.5, 1.4, 1.0);
        ellipse(cr, 3.8, -27.5, 1.4, 1.0);
        cairo_fill(cr);
    }
    // The mouth stays visible in the middle: its curve passes y -25.0, between the moustache's
    // lower edge at -25.4 and the beard's upper edge at -24.3. Moving one of the three means
    // checking the others.
    if (rank == 13) {  // the King's beard and moustache
        const Rgba beard = p.hair.lighter(0.15);
        cairo_move_to(cr, -6.6, -29);
        cairo_curve_to(cr, -7, -21, -3, -17.5, 0, -17.5);
        cairo_curve_to(cr, 3, -17.5, 7, -21, 6.6, -29);
        cairo_curve_to(cr, 5, -26.5, 3.5, -24, 0, -24.3);
        cairo_curve_to(cr, -3.5, -24, -5, -26.5, -6.6, -29);
        cairo_close_path(cr);
        fillStroke(cr, beard, p, flat, 0.5);
        cairo_move_to(cr, 0, -26.6);
        cairo_curve_to(cr, -2, -27.6, -4, -26.4, -4.6, -25);
        cairo_curve_to(cr, -3, -25.8, -1.5, -25.8, 0, -25.4);
        cairo_curve_to(cr, 1.5, -25.8, 3, -25.8, 4.6, -25);
        cairo_curve_to(cr, 4, -26.4, 2, -27.6, 0, -26.6);
        cairo_close_path(cr);
        setColor(cr, beard.darker(0.25));
        cairo_fill(cr);
        // Hair at the temples.
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, side * 6.6, -33);
            cairo_curve_to(cr, side * 8.4, -31, side * 8.2, -28, side * 6.8, -26);
            cairo_line_to(cr, side * 6.2, -31);
            cairo_close_path(cr);
        }
        setColor(cr, beard);
        cairo_fill(cr);
    }
    if (rank == 12) {  // fringe over the forehead
        // Painted after the face so that it hides the top of its outline. Its upper edge peaks
        // near y -35.9, which meets the tiara's base at -35.8.
        cairo_move_to(cr, -6.6, -31);
        cairo_curve_to(cr, -6, -37.5, 6, -37.5, 6.6, -31);
        cairo_curve_to(cr, 3, -34.5, -3, -34.5, -6.6, -31);
        cairo_close_path(cr);
        setColor(cr, p.hair);
        cairo_fill(cr);
    }
}

// Needs to follow head, because it covers the top of the face and hair. Any rank other than 13 or
// 12 gets the beret here, while head gives the bob to 11 alone, so callers should keep to 11, 12
// and 13.
void headwear(cairo_t* cr, int rank, const FigurePalette& p, bool flat) {
    if (rank == 13) {  // a crown of five points with jewels
        // The face ends at y -37.1, so a base at -35.5 overlaps the forehead and leaves no gap
        // under the crown.
        const double base = -35.5;
        cairo_move_to(cr, -8.5, base);
        cairo_line_to(cr, -9.8, -46);
        cairo_line_to(cr, -5.2, -41);
        cairo_line_to(cr, -2.6, -48);
        cairo_line_to(cr, 0, -42);
        cairo_line_to(cr, 2.6, -48);
        cairo_line_to(cr, 5.2, -41);
        cairo_line_to(cr, 9.8, -46);
        cairo_line_to(cr, 8.5, base);
        cairo_close_path(cr);
        fillStroke(cr, p.secondary, p, flat);
        cairo_rectangle(cr, -8.6, base - 3, 17.2, 3);
        fillStroke(cr, p.secondary.darker(0.12), p, flat, 0.5);
        setColor(cr, p.tertiary);
        for (double x : {-5.0, 0.0, 5.0}) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, base - 1.5, 1.1, 0, 2 * M_PI);
        }
        cairo_fill(cr);
        setColor(cr, hex(0xfbfbf6));
        // These x values repeat the tips of the crown path: the outer ones at y -46, the inner
        // ones at -48. Comparing doubles exactly works because x holds the same literals; change
        // the path and both lists together.
        for (double x : {-9.8, -2.6, 2.6, 9.8}) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, x == -9.8 || x == 9.8 ? -46 : -48, 1.0, 0, 2 * M_PI);
        }
        cairo_fill(cr);
    } else if (rank == 12) {  // a tiara of three arches
        const double base = -35.8;
        cairo_move_to(cr, -7.4, base);
        cairo_curve_to(cr, -8, -40, -5.5, -41.5, -3.6, -40);
        cairo_curve_to(cr, -2.5, -44.5, 2.5, -44.5, 3.6, -40);
        cairo_curve_to(cr, 5.5, -41.5, 8, -40, 7.4, base);
        cairo_close_path(cr);
        fillStroke(cr, p.secondary, p, flat);
        setColor(cr, p.tertiary);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, -40, 1.5, 0, 2 * M_PI);
        cairo_fill(cr);
        setColor(cr, hex(0xfbfbf6));
        for (double x : {-5.6, 0.0, 5.6}) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, x == 0.0 ? -45 : -41.6, 1.0, 0, 2 * M_PI);
        }
        cairo_fill(cr);
    } else {  // the Jack's beret with a feather
        // The feather comes before the cap, which then covers its lower end.
        cairo_move_to(cr, 5, -39);
        cairo_curve_to(cr, 9, -44, 14, -47, 19, -48);
        cairo_curve_to(cr, 15, -45, 11, -41, 7, -37.5);
        cairo_close_path(cr);
        fillStroke(cr, p.secondary, p, flat, 0.5);
        cairo_move_to(cr, -10, -35.5);
        cairo_curve_to(cr, -11, -41, -5, -43.5, 0, -43.5);
        cairo_curve_to(cr, 6, -43.5, 11, -41, 10, -35.5);
        cairo_curve_to(cr, 5, -37.5, -5, -37.5, -10, -35.5);
        cairo_close_path(cr);
        fillStroke(cr, p.tertiary, p, flat);
        cairo_rectangle(cr, -8.5, -37.4, 17, 1.8);
        setColor(cr, p.secondary);
        cairo_fill(cr);
    }
}

// Painted last, so the object lies in front of robe and sleeves. The rank is split as in headwear,
// with the final branch taking everything but 13 and 12.
void prop(cairo_t* cr, int rank, const FigurePalette& p, bool flat) {
    if (rank == 13) {  // sword held upright on the left
        const Rgba steel = hex(0xc9ced6);
        cairo_move_to(cr, -18.6, -6);
        cairo_line_to(cr, -18.6, -42);
        cairo_line_to(cr, -17.3, -45);
        cairo_line_to(cr, -16.0, -42);
        cairo_line_to(cr, -16.0, -6);
        cairo_close_path(cr);
        fillStroke(cr, steel, p, flat, 0.5);
        // The guard spans y -7.5 to -5.3 and hides the blade's end at -6; the grip starts where
        // the guard stops and runs to the cut line.
        cairo_rectangle(cr, -22, -7.5, 9.4, 2.2);
        fillStroke(cr, p.secondary, p, flat, 0.5);
        cairo_rectangle(cr, -18.2, -5.3, 1.8, 5.3);
        setColor(cr, hex(0x5b3a1e));
        cairo_fill(cr);
    } else if (rank == 12) {  // a flower held at the shoulder
        const double cx = 15.5, cy = -17;
        setColor(cr, hex(0x3f8f3a));
        cairo_set_line_width(cr, 1.1);
        // The stem is stroked first so that the petals cover its upper end.
        cairo_move_to(cr, cx, cy);
        cairo_curve_to(cr, cx - 1, cy + 5, cx - 3, cy + 9, cx - 4, cy + 13);
        cairo_stroke(cr);
        for (int i = 0; i < 5; ++i) {
            // Petals stand 72 degrees apart, starting at -90, which is straight up with y pointing
            // down: the first is centred at (15.5, -19.6). Neighbours overlap, and the disc
            // painted afterwards covers the middle.
            const double a = i * 2 * M_PI / 5 - M_PI / 2;
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + 2.6 * std::cos(a), cy + 2.6 * std::sin(a), 2.0, 0, 2 * M_PI);
        }
        fillStroke(cr, hex(0xfbfbf6), p, flat, 0.4);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, 1.5, 0, 2 * M_PI);
        setColor(cr, p.secondary);
        cairo_fill(cr);
    } else {  // a halberd on the right
        cairo_rectangle(cr, 17.2, -44, 1.8, 44);
        fillStroke(cr, hex(0x7a4e26), p, flat, 0.4);
        // Spike and blade are two closed sub-paths painted together. The blade starts at x 19, the
        // right edge of the shaft (17.2 + 1.8).
        cairo_move_to(cr, 18.1, -50);
        cairo_line_to(cr, 20.2, -44.5);
        cairo_line_to(cr, 16.0, -44.5);
        cairo_close_path(cr);
        cairo_move_to(cr, 19, -43.5);
        cairo_curve_to(cr, 23.5, -43, 24.5, -39, 23.5, -37);
        cairo_curve_to(cr, 22, -39, 20.5, -40, 19, -40);
        cairo_close_path(cr);
        fillStroke(cr, hex(0xc9ced6), p, flat, 0.5);
    }
}

}  // namespace

// The suit is ignored, as its colours arrive through the palette. Saving and restoring keeps the
// round joins and caps from leaking to the caller; the joins also stop sharp corners such as the
// crown's tips from growing long mitres.
void drawFigureHalf(cairo_t* cr, int rank, Suit /*suit*/, const FigurePalette& p, bool flat) {
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    robe(cr, rank, p, flat);
    head(cr, rank, p, flat);
    headwear(cr, rank, p, flat);
    prop(cr, rank, p, flat);
    cairo_restore(cr);
}

}  // namespace assetgen
