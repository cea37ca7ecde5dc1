/*
 * Paints playing-card faces with cairo in four styles and writes them out as one atlas per style,
 * plus a small sample image. drawFace saves the cairo state and hands over to one style painter,
 * which lays down the card body, then the rank and suit marks, then pips, an ace or a court figure
 * chosen by rank. The painters work in card coordinates with the origin at the card's top-left
 * corner, so the caller translates first. Path helpers such as suitPath and crownShape only add to
 * the current path, and the colour has to be set before the fill that follows them. writeFaceAtlas
 * uses the same cell position for drawing and for the frame entry in the plist, which keeps the
 * two in step.
 */
#include "CardFaces.h"

#include <cmath>
#include <functional>
#include <vector>

#include "Figures.h"
#include "PlistWriter.h"

namespace assetgen {

namespace {

// Doubles, so that halves and offsets in the drawing code are computed in floating point; the
// card's centre is (45, 64).
constexpr double W = kCardWidth, H = kCardHeight;

// A pip of the standard layouts: column -1 / 0 / 1, height as a fraction 0 (top) … 1 (bottom).
struct Pip {
    // drawPips looks only at the sign, so the value selects one of the three x positions in
    // PipBox.
    int col;
    // Scaled between PipBox top and bottom; values above 0.5 also switch on the last argument of
    // suitPath for that pip.
    double frac;
};

// Each list holds exactly as many pips as the rank. Ranks outside 2 to 10 give an empty list, so
// drawPips would paint no pips for them; the painters handle aces and courts in separate branches.
std::vector<Pip> pipLayout(int rank) {
    // Nine and ten have four rows in the side columns, at 0, 1/3, 2/3 and 1. The ten's two central
    // pips sit halfway between the outer pairs of rows, at 1/6 and 5/6.
    const double t = 1.0 / 3, s = 1.0 / 6;
    switch (rank) {
        case 2: return {{0, 0}, {0, 1}};
        case 3: return {{0, 0}, {0, 0.5}, {0, 1}};
        case 4: return {{-1, 0}, {1, 0}, {-1, 1}, {1, 1}};
        case 5: return {{-1, 0}, {1, 0}, {0, 0.5}, {-1, 1}, {1, 1}};
        case 6: return {{-1, 0}, {1, 0}, {-1, 0.5}, {1, 0.5}, {-1, 1}, {1, 1}};
        case 7: return {{-1, 0}, {1, 0}, {0, 0.25}, {-1, 0.5}, {1, 0.5}, {-1, 1}, {1, 1}};
        case 8: return {{-1, 0}, {1, 0}, {0, 0.25}, {-1, 0.5}, {1, 0.5}, {0, 0.75}, {-1, 1}, {1, 1}};
        case 9:
            return {{-1, 0}, {1, 0}, {-1, t}, {1, t}, {0, 0.5}, {-1, 2 * t}, {1, 2 * t}, {-1, 1}, {1, 1}};
        case 10:
            return {{-1, 0}, {1, 0}, {0, s},     {-1, t}, {1, t},
                    {-1, 2 * t}, {1, 2 * t}, {0, 5 * s}, {-1, 1}, {1, 1}};
        default: return {};
    }
}

// Filled by position in the painters, so the order of the fields matters. The first three are the
// x positions of the columns, top and bottom are the y positions of the first and last rows, and
// height is the pip size passed to suitPath.
struct PipBox {
    double left, centre, right, top, bottom, height;
};

// Gathers all pips in one path and fills it once with whatever colour the caller has set. With the
// classic box (top 22, bottom 106) a fraction of 0.5 gives y = 22 + 0.5 * 84 = 64, the middle of
// the card.
void drawPips(cairo_t* cr, Suit suit, int rank, const PipBox& b) {
    for (const Pip& p : pipLayout(rank)) {
        const double x = p.col < 0 ? b.left : p.col > 0 ? b.right : b.centre;
        const double y = b.top + p.frac * (b.bottom - b.top);
        // The comparison is strict, so a pip exactly in the middle row is drawn like those of the
        // upper half.
        suitPath(cr, suit, x, y, b.height, p.frac > 0.5);
    }
    cairo_fill(cr);
}

// Runs `draw` upright and again turned half round the card's centre (the mirrored corner).
void bothCorners(cairo_t* cr, const std::function<void()>& draw) {
    // The callback runs twice, and a colour it sets in this first run stays in force afterwards,
    // because the save comes later. It must also fill or stroke its own path, since cairo_save
    // does not cover the path.
    draw();
    cairo_save(cr);
    // Moving the centre to the origin, turning by 180 degrees and moving back maps (x, y) to (90 -
    // x, 128 - y): an index at (10, 14) reappears at (80, 114).
    cairo_translate(cr, W / 2, H / 2);
    cairo_rotate(cr, M_PI);
    cairo_translate(cr, -W / 2, -H / 2);
    draw();
    cairo_restore(cr);
}

// Inset by half a unit so that an outline one unit wide, centred on this path, ends exactly at the
// card's edges instead of being cut off by the frame.
void cardShape(cairo_t* cr, double radius) { roundedRect(cr, 0.5, 0.5, W - 1, H - 1, radius); }

// The preserving fill keeps the path for the outline, and the closing stroke clears it, so the
// caller starts with an empty path.
void blank(cairo_t* cr, const Rgba& top, const Rgba& bottom, const Rgba& edge, double radius) {
    cardShape(cr, radius);
    setVerticalGradient(cr, 0, H, top, bottom);
    cairo_fill_preserve(cr);
    setColor(cr, edge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void rankLabel(cairo_t* cr, Font font, double size, int rank, double cx, double cy, double maxWidth) {
    drawTextCentered(cr, font, size, rankText(rank), cx, cy, maxWidth);
}

// ---------------------------------------------------------------- classic
// Ivory card, serif indices, the traditional pip layouts and mirrored court portraits in a frame.

void classic(cairo_t* cr, Suit suit, int rank) {
    const Rgba ink = isRed(suit) ? hex(0xbe1e2d) : hex(0x1b1b1f);
    blank(cr, hex(0xfdfbf5), hex(0xf1ebdc), hex(0x8e877a), 6);

    setColor(cr, ink);
    // The callback sets no colour of its own; both corners use the ink set just before.
    bothCorners(cr, [&] {
        // Ten is the only rank with two digits, so it gets a condensed font and a slightly larger
        // width limit.
        if (rank == 10)
            rankLabel(cr, Font::SERIF_COND_BOLD, 21, rank, 10, 14, 16.5);
        else
            rankLabel(cr, Font::SERIF_BOLD, 22.5, rank, 10, 14, 15.5);
        suitPath(cr, suit, 10, 30.5, 11);
        cairo_fill(cr);
    });

    if (rank >= 2 && rank <= 10) {
        // Nine and ten need smaller pips: the ten's first central pip lies only 84 / 6 = 14 units
        // below the top row.
        const double h = rank >= 9 ? 15 : 16.5;
        drawPips(cr, suit, rank, {30, 45, 60, 22, 106, h});
    } else if (rank == 1) {
        if (suit == Suit::SPADES) {
            // The ace of spades carries the ornament: a ringed medallion behind a large spade.
            cairo_new_sub_path(cr);
            // The disc is filled and its outline then stroked from the same path, which puts the
            // ring over the edge of the tint.
            cairo_arc(cr, W / 2, H / 2, 31, 0, 2 * M_PI);
            setColor(cr, hex(0xe3b23c, 0.22));
            cairo_fill_preserve(cr);
            setColor(cr, ink);
            cairo_set_line_width(cr, 0.9);
            cairo_stroke(cr);
            // Sixteen dots at steps of 22.5 degrees, alternately large and small. The larger ones
            // reach 34.5 + 1.5 = 36 units from the centre, inside the card's half width of 45.
            for (int i = 0; i < 16; ++i) {
                const double a = i * M_PI / 8;
                // Starts a separate subpath for each dot; without it cairo would join the end of
                // one arc to the start of the next with a line, and that would show in the common
                // fill.
                cairo_new_sub_path(cr);
                cairo_arc(cr, W / 2 + 34.5 * std::cos(a), H / 2 + 34.5 * std::sin(a), i % 2 ? 0.9 : 1.5, 0,
                          2 * M_PI);
            }
            cairo_fill(cr);
            suitPath(cr, suit, W / 2, H / 2, 46);
            cairo_fill(cr);
            // A pale outline of a smaller spade, drawn after the solid one so that it shows as an
            // inlay.
            setColor(cr, hex(0xfdfbf5));
            cairo_set_line_width(cr, 1.0);
            suitPath(cr, suit, W / 2, H / 2 - 2, 30);
            cairo_stroke(cr);
        } else {
            suitPath(cr, suit, W / 2, H / 2, 40);
            cairo_fill(cr);
        }
    } else {
        // Court: a framed panel holding the figure twice, cut along a slight diagonal.
        const double px = 17, py = 15, pw = 56, ph = 98;
        // The panel covers x 17 to 73 and y 15 to 113, so its centre is the card's centre and a
        // half turn maps it onto itself. Both figure halves and the mirrored suit marks rely on
        // that.
        cairo_rectangle(cr, px, py, pw, ph);
        setColor(cr, hex(0xfffcf3));
        cairo_fill(cr);
        const FigurePalette pal = figurePalette(suit, ink);
        // The first pass draws the upright half and the second the same half turned by 180
        // degrees. The save and restore in each pass drop the clips, which could otherwise only
        // shrink further.
        for (int half = 0; half < 2; ++half) {
            cairo_save(cr);
            cairo_rectangle(cr, px, py, pw, ph);
            cairo_clip(cr);
            // The panel clip above was set in card coordinates; from here on the origin is the
            // card's centre, which the half turn and the cut need.
            cairo_translate(cr, W / 2, H / 2);
            if (half) cairo_rotate(cr, M_PI);
            cairo_move_to(cr, -30, 4);  // one pixel past the cut: the halves overlap, no seam
            // The cut falls by 0.1 per unit and passes x = 0 at y = 1. The turned half reaches up
            // to y = -1 there, which gives the overlap of the two halves.
            cairo_line_to(cr, 30, -2);
            cairo_line_to(cr, 30, -60);
            cairo_line_to(cr, -30, -60);
            cairo_close_path(cr);
            cairo_clip(cr);
            // Scaling comes after clipping, so it shrinks only the figure and leaves the cut where
            // it is.
            cairo_scale(cr, 0.98, 0.98);
            drawFigureHalf(cr, rank, suit, pal, false);
            cairo_restore(cr);
        }
        cairo_save(cr);
        cairo_translate(cr, W / 2, H / 2);
        // Has the same slope as the cut but runs through the centre, from one panel edge to the
        // other (56 / 2 = 28), and so covers the joint.
        cairo_move_to(cr, -28, 2.8);
        cairo_line_to(cr, 28, -2.8);
        setColor(cr, ink);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        cairo_restore(cr);
        // Frame: suit-coloured line with a gold inner line.
        cairo_rectangle(cr, px + 0.5, py + 0.5, pw - 1, ph - 1);
        // The frame is painted after the figures so that its lines lie over their clipped edges.
        setColor(cr, ink);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_rectangle(cr, px + 2.5, py + 2.5, pw - 5, ph - 5);
        setColor(cr, hex(0xc9962b));
        cairo_set_line_width(cr, 0.6);
        cairo_stroke(cr);
        // The suit inside the frame, on the side the figure leaves free.
        setColor(cr, ink);
        bothCorners(cr, [&] {
            // The king's mark goes to the right at x = 65 and those of the other courts to the
            // left at x = 25; bothCorners adds the mirrored one at the bottom.
            const double x = rank == 13 ? px + pw - 8 : px + 8;
            suitPath(cr, suit, x, py + 9, 8);
            cairo_fill(cr);
        });
    }
}

// ---------------------------------------------------------------- large index
// A big rank and suit across the top (the part left visible in the pyramid), pips below.

void largeIndex(cairo_t* cr, Suit suit, int rank) {
    const Rgba ink = isRed(suit) ? hex(0xd32f2f) : hex(0x151518);
    blank(cr, hex(0xffffff), hex(0xf6f6f6), hex(0x85858a), 6);

    setColor(cr, ink);
    // The ten is centred two units further right and may be 42 wide instead of 38, to make room
    // for its second digit.
    rankLabel(cr, Font::NOTO_BLACK, 44, rank, rank == 10 ? 25 : 23, 25, rank == 10 ? 42 : 38);
    suitPath(cr, suit, 69, 25, 29);
    cairo_fill(cr);

    // The panel for the lower part spans x 6 to 84 and y 52 to 122. The court branch repeats the
    // same rectangle as its clip, so the two must be changed together.
    roundedRect(cr, 6, 52, W - 12, H - 58, 4);
    setColor(cr, isRed(suit) ? hex(0xfcebeb) : hex(0xeeeff2));
    cairo_fill(cr);

    setColor(cr, ink);
    if (rank >= 2 && rank <= 10) {
        // The rows span only 113 - 61 = 52 units here, so the pips are smaller than in the classic
        // layout.
        drawPips(cr, suit, rank, {25.5, 45, 64.5, 61, 113, rank >= 9 ? 13 : 14.5});
    } else if (rank == 1) {
        suitPath(cr, suit, W / 2, 87, 50);
        cairo_fill(cr);
    } else {
        cairo_save(cr);
        roundedRect(cr, 6, 52, W - 12, H - 58, 4);
        cairo_clip(cr);
        // Puts the origin at the middle of the panel's lower edge (45, 122), so a single figure
        // half rises from there and the clip trims whatever passes the panel.
        cairo_translate(cr, W / 2, H - 6);
        cairo_scale(cr, 1.36, 1.36);
        drawFigureHalf(cr, rank, suit, figurePalette(suit, ink), false);
        cairo_restore(cr);
    }
}

// ---------------------------------------------------------------- four colour
// Spades black, hearts red, diamonds blue, clubs green; indices on coloured tabs, monogram courts.

Rgba fourColour(Suit suit) {
    switch (suit) {
        case Suit::SPADES: return hex(0x1f1f24);
        case Suit::HEARTS: return hex(0xd62828);
        case Suit::DIAMONDS: return hex(0x1e63d6);
        // Clubs take the default branch, which also gives the function a result for every value.
        default: return hex(0x1b8a3c);
    }
}

// Only adds the outline to the path; the caller fills it. The height is 0.62 of the width and the
// middle point rises another 15 percent of the height: for a width of 15 that is 9.3 high plus
// about 1.4.
void crownShape(cairo_t* cr, double cx, double cy, double w) {
    const double h = w * 0.62, s = w / 2;
    cairo_move_to(cr, cx - s * 0.8, cy + h / 2);
    cairo_line_to(cr, cx - s, cy - h / 2);
    cairo_line_to(cr, cx - s * 0.45, cy);
    cairo_line_to(cr, cx, cy - h / 2 - h * 0.15);
    cairo_line_to(cr, cx + s * 0.45, cy);
    cairo_line_to(cr, cx + s, cy - h / 2);
    cairo_line_to(cr, cx + s * 0.8, cy + h / 2);
    cairo_close_path(cr);
}

void fourColourFace(cairo_t* cr, Suit suit, int rank) {
    const Rgba ink = fourColour(suit);
    blank(cr, hex(0xffffff), hex(0xf5f5f2), hex(0x8a8a8a), 6);

    // This callback changes the colour twice, so it sets the ink itself at the start; otherwise
    // the second tab would come out white.
    bothCorners(cr, [&] {
        roundedRect(cr, 3, 3, 19, 37, 4);
        setColor(cr, ink);
        cairo_fill(cr);
        setColor(cr, hex(0xffffff));
        rankLabel(cr, Font::SANS_COND_BOLD, 19, rank, 12.5, 14, 16);
        suitPath(cr, suit, 12.5, 30.5, 10.5);
        cairo_fill(cr);
    });

    // bothCorners leaves white as the source, so the ink has to be set again before the centre is
    // drawn.
    setColor(cr, ink);
    if (rank >= 2 && rank <= 10) {
        drawPips(cr, suit, rank, {31.5, 45, 58.5, 22, 106, rank >= 9 ? 14.5 : 16});
    } else if (rank == 1) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, W / 2, H / 2, 29, 0, 2 * M_PI);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        suitPath(cr, suit, W / 2, H / 2, 38);
        cairo_fill(cr);
    } else {
        // Monogram medallion: the letter under a crown, tiara or feathered cap, on the suit colour.
        cairo_rectangle(cr, 24.5, 13.5, 41, 101);
        setColor(cr, ink.withAlpha(0.08));
        cairo_fill_preserve(cr);
        setColor(cr, ink.withAlpha(0.5));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, W / 2, H / 2, 24, 0, 2 * M_PI);
        setColor(cr, ink);
        cairo_fill(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, W / 2, H / 2, 21.5, 0, 2 * M_PI);
        setColor(cr, hex(0xf2c14e));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        setColor(cr, hex(0xffffff));
        drawTextCentered(cr, Font::SERIF_BOLD, 27, rankText(rank), W / 2, H / 2 + 4.5);
        setColor(cr, hex(0xf2c14e));
        // The three branches only build the headgear's path, and the shared gold fill below paints
        // it. The queen uses the king's crown shape at 11 units instead of 15.
        if (rank == 13) {
            crownShape(cr, W / 2, H / 2 - 11, 15);
        } else if (rank == 12) {
            crownShape(cr, W / 2, H / 2 - 11, 11);
        } else {
            // The cap is a low dome from (39, 55) to (51, 55); the second closed path is the
            // feather, which starts inside the dome and ends at (57, 47).
            cairo_move_to(cr, W / 2 - 6, H / 2 - 9);
            cairo_curve_to(cr, W / 2 - 6, H / 2 - 15, W / 2 + 6, H / 2 - 15, W / 2 + 6, H / 2 - 9);
            cairo_close_path(cr);
            cairo_move_to(cr, W / 2 + 3, H / 2 - 12);
            cairo_curve_to(cr, W / 2 + 6, H / 2 - 16, W / 2 + 9, H / 2 - 17, W / 2 + 12, H / 2 - 17);
            cairo_curve_to(cr, W / 2 + 9, H / 2 - 14, W / 2 + 7, H / 2 - 12, W / 2 + 4, H / 2 - 10);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
        setColor(cr, ink);
        bothCorners(cr, [&] {
            // The mark is centred at y = 25, and the half turn puts its twin at y = 103, so here
            // bothCorners serves the top and bottom middle.
            suitPath(cr, suit, W / 2, 25, 13);
            cairo_fill(cr);
        });
    }
}

// ---------------------------------------------------------------- modern flat
// Flat suit-tinted cards, a rounded sans index, airy pips, long-shadow aces and flat portraits.

Rgba modernTint(Suit suit) {
    switch (suit) {
        case Suit::HEARTS: return hex(0xfdecee);
        case Suit::DIAMONDS: return hex(0xfff1e3);
        case Suit::CLUBS: return hex(0xe7f4eb);
        default: return hex(0xeaeef6);
    }
}

void modern(cairo_t* cr, Suit suit, int rank) {
    const Rgba ink = isRed(suit) ? hex(0xe03a48) : hex(0x22304a);
    const Rgba tint = modernTint(suit);
    // The body is one flat tint with a larger corner radius, so it is drawn here and not through
    // blank, which paints a gradient.
    cardShape(cr, 8);
    setColor(cr, tint);
    cairo_fill_preserve(cr);
    setColor(cr, tint.darker(0.28));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    setColor(cr, ink);
    bothCorners(cr, [&] {
        rankLabel(cr, Font::NOTO_BOLD, 27, rank, 13.5, 15.5, 21);
        suitPath(cr, suit, 13.5, 33.5, 11);
        cairo_fill(cr);
    });

    if (rank >= 2 && rank <= 10) {
        drawPips(cr, suit, rank, {31, 45, 59, 27, 101, rank >= 9 ? 12.5 : 13.5});
    } else if (rank == 1) {
        // Long shadow towards the lower right, clipped to the card.
        cairo_save(cr);
        cardShape(cr, 8);
        cairo_clip(cr);
        setColor(cr, tint.darker(0.07));
        // Sixty copies, each 0.7 units further right and down, merge into one band and are filled
        // together. The last is centred at (87, 106), so the copies run over the card's edge and
        // need the clip.
        for (int i = 1; i <= 60; ++i) suitPath(cr, suit, W / 2 + i * 0.7, H / 2 + i * 0.7, 46);
        cairo_fill(cr);
        cairo_restore(cr);
        setColor(cr, ink);
        suitPath(cr, suit, W / 2, H / 2, 46);
        cairo_fill(cr);
    } else {
        const double cx = W / 2, cy = H / 2 + 2, r = 28;
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        setColor(cr, hex(0xffffff, 0.85));
        cairo_fill(cr);
        cairo_save(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_clip(cr);
        // Moves the origin to the lowest point of the circle (45, 94) after the clip is set, so
        // the portrait rises from there and stays inside the circle.
        cairo_translate(cr, cx, cy + r);
        cairo_scale(cr, 1.12, 1.12);
        FigurePalette p = figurePalette(suit, ink);
        // Changes only this local palette: the second colour is the same for every suit, while the
        // third depends on whether the suit is red.
        p.secondary = hex(0xf4b942);
        p.tertiary = isRed(suit) ? hex(0x2a6f97) : hex(0x2a9d8f);
        drawFigureHalf(cr, rank, suit, p, true);
        cairo_restore(cr);
        // The ring comes after the restore, free of the circular clip, so its full width of 2
        // shows and covers the portrait's cut edge.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        setColor(cr, ink);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
}

}  // namespace

// The save and restore keep colours, line widths and clips of one face from reaching the next. The
// rank is expected to be 1 to 13 and is not checked; a value outside that range would fall into
// the court branch.
void drawFace(cairo_t* cr, FaceStyle style, Suit suit, int rank) {
    cairo_save(cr);
    switch (style) {
        case FaceStyle::CLASSIC: classic(cr, suit, rank); break;
        case FaceStyle::LARGE_INDEX: largeIndex(cr, suit, rank); break;
        case FaceStyle::FOUR_COLOUR: fourColourFace(cr, suit, rank); break;
        case FaceStyle::MODERN: modern(cr, suit, rank); break;
    }
    cairo_restore(cr);
}

namespace {
// Follows the order of the enum, so reordering FaceStyle would change which style is written under
// which file number.
int styleNumber(FaceStyle style) { return int(style) + 1; }
}  // namespace

void writeFaceAtlas(const Output& out, FaceStyle style, int scale) {
    // 13 columns (ranks) by 4 rows (suits), 2 transparent points between frames so that filtering
    // at a frame's edge never picks up its neighbour. Frames are in pixels of the scaled texture.
    constexpr int pad = 2, cols = 13, rows = 4;
    // Gives 13 * 92 = 1196 by 4 * 130 = 520 points; the canvas applies the scale on top.
    constexpr int texW = cols * (kCardWidth + pad), texH = rows * (kCardHeight + pad);
    Canvas canvas(texW, texH, scale);
    felt::VariantMap frames;
    for (int row = 0; row < rows; ++row) {
        const Suit suit = kSuits[row];
        for (int rank = 1; rank <= 13; ++rank) {
            // Half the padding goes before each frame: rank 1 starts at x = 1 and ends at 91, rank
            // 2 starts at 93. The outer border of the texture is therefore one point wide.
            const int x = (rank - 1) * (kCardWidth + pad) + pad / 2, y = row * (kCardHeight + pad) + pad / 2;
            cairo_save(canvas.cr());
            cairo_translate(canvas.cr(), x, y);
            drawFace(canvas.cr(), style, suit, rank);
            cairo_restore(canvas.cr());
            char name[16];
            std::snprintf(name, sizeof name, "%c%02d.png", suitLetter(suit), rank);
            // Drawing uses points, but the plist needs texture pixels. At scale 2 the rank 2 frame
            // of the first row is x 186, y 2, w 180, h 256.
            frames[name] = felt::VariantMap{
                {"x", x * scale}, {"y", y * scale}, {"w", kCardWidth * scale}, {"h", kCardHeight * scale}};
        }
    }
    char base[32];
    std::snprintf(base, sizeof base, "cards/Card%02d", styleNumber(style));
    const std::string png = scaledName(std::string(base) + ".png", scale);
    out.png(canvas, std::string(base) + ".png");
    // Dropping six characters removes the "cards/" prefix, so the texture is named relative to the
    // folder that also holds the plist.
    felt::VariantMap meta{{"texture", png.substr(6)}, {"width", texW * scale}, {"height", texH * scale}};
    // The key is written only for scaled textures, so a reader has to take its absence as 1.
    if (scale != 1) meta["scale"] = scale;
    const felt::VariantMap atlas{{"frames", frames}, {"metadata", meta}};
    out.file(scaledName(std::string(base) + ".plist", scale), plistText(atlas));
}

void writeFaceSample(const Output& out, FaceStyle style, int scale) {
    // Five cards fanned left to right, each showing its top-left corner and most of its face.
    struct Sample {
        Suit suit;
        int rank;
    };
    const Sample cards[] = {{Suit::SPADES, 1}, {Suit::HEARTS, 13}, {Suit::CLUBS, 12}, {Suit::DIAMONDS, 11},
                            {Suit::HEARTS, 10}};
    // The width is 90 + 4 * 105 + 10 = 520. The cards start at x = 5, 110, 215, 320 and 425, which
    // leaves 5 units at either end for the shadows.
    constexpr int step = 105, width = kCardWidth + 4 * step + 10, height = kCardHeight + 6;
    Canvas canvas(width, height, scale);
    cairo_t* cr = canvas.cr();
    for (int i = 0; i < 5; ++i) {
        const double x = 5 + i * step, y = 2;
        roundedRect(cr, x, y, kCardWidth, kCardHeight, 6);
        fillShadow(cr, width, height, 4, 0, 1.5, Rgba{0, 0, 0, 0.35});
        // fillShadow leaves the outline in the path, and the face would otherwise add its own
        // shape to it and fill both.
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        drawFace(cr, style, cards[i].suit, cards[i].rank);
        cairo_restore(cr);
    }
    out.png(canvas, "card_type" + std::to_string(styleNumber(style)) + ".png");
}

}  // namespace assetgen
