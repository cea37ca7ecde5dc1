// Contact sheet: every PNG of an assets folder on one image with its name and size, plus the card
// faces at the game's smallest card scale over the table, for review at a glance.
// Usage: assetsheet ASSETS_DIR OUTPUT.png
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Canvas.h"

using namespace assetgen;
namespace fs = std::filesystem;

namespace {

// One picture of the sheet. w and h keep the file's own pixel size, which the caption prints,
// while scale affects only the drawing. The surface is owned here and released near the end of
// main.
struct Item {
    std::string name;
    cairo_surface_t* image;
    int w, h;
    double scale;
};

// kLabel is the height kept free under each picture for its caption.
constexpr int kSheetWidth = 2700, kMargin = 24, kLabel = 30;

// Fills the rectangle with 8 pixel squares in two greys, to show where a picture is transparent.
// The clip trims the squares that stick out: at a width of 20 the third column starts at 16 and
// only 4 pixels of it remain.
void checker(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    for (int j = 0; j * 8 < h; ++j)
        for (int i = 0; i * 8 < w; ++i) {
            setColor(cr, (i + j) % 2 ? hex(0x5a5f66) : hex(0x6b7178));
            cairo_rectangle(cr, x + i * 8, y + j * 8, 8, 8);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

// Cairo reports a failed read through an error surface, not a null pointer, and that surface must
// be destroyed too. Callers get nullptr instead, and own the surface otherwise.
cairo_surface_t* load(const fs::path& p) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(p.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

// The frames of an atlas plist, read with a tolerant scan of the <key>name</key><dict>…</dict>
// entries (the sheet is a review tool; the tests parse the atlases properly).
struct Frame {
    std::string name;
    // Rectangle inside the atlas image in pixels; a field whose key is not found stays 0.
    int x, y, w, h;
};

// Returns the frames in file order, or an empty list if the file cannot be opened. Callers draw
// cards only when they get exactly 52, which also keeps their modulo 52 indices in range.
std::vector<Frame> readFrames(const fs::path& plist) {
    std::vector<Frame> frames;
    FILE* f = std::fopen(plist.c_str(), "rb");
    if (!f) return frames;
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    std::size_t pos = 0;
    while ((pos = text.find("<key>", pos)) != std::string::npos) {
        const std::size_t end = text.find("</key>", pos);
        const std::string key = text.substr(pos + 5, end - pos - 5);
        // Going on from the closing tag keeps the next search from finding the same key again. The
        // inner keys of an entry come by here as well and fall to the length test below.
        pos = end;
        // Accepts names of three characters plus the extension, such as c01.png; main later reads
        // the first character as the suit and the digits as the rank.
        if (key.size() != 7 || key.substr(3) != ".png") continue;
        Frame fr{key, 0, 0, 0, 0};
        const std::size_t close = text.find("</dict>", pos);
        for (auto [k, field] : {std::pair{"x", &fr.x}, {"y", &fr.y}, {"w", &fr.w}, {"h", &fr.h}}) {
            const std::size_t at = text.find(std::string("<key>") + k + "</key>", pos);
            // A hit beyond this entry's closing tag belongs to a later frame, so it is ignored.
            if (at == std::string::npos || at > close) continue;
            // The number starts 9 characters on, the length of the integer tag, and atoi stops at
            // the next tag.
            const std::size_t v = text.find("<integer>", at);
            *field = std::atoi(text.c_str() + v + 9);
        }
        frames.push_back(fr);
    }
    return frames;
}

// One card of an atlas at `scale`, centred on (cx, cy).
void drawFrame(cairo_t* cr, cairo_surface_t* atlas, const Frame& f, double cx, double cy, double scale) {
    cairo_save(cr);
    // Puts the origin at the top left corner of the scaled card, so that the clip and the source
    // below can be given in unscaled frame pixels.
    cairo_translate(cr, cx - f.w * scale / 2, cy - f.h * scale / 2);
    cairo_scale(cr, scale, scale);
    cairo_rectangle(cr, 0, 0, f.w, f.h);
    cairo_clip(cr);
    // Shifting the atlas back by the frame's position brings that frame to the origin; the clip
    // hides its neighbours.
    cairo_set_source_surface(cr, atlas, -f.x, -f.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}


// Paints a whole image centred on (cx, cy). A null image is skipped, so a missing asset leaves a
// gap in the mock and does not end the run.
void paintImage(cairo_t* cr, cairo_surface_t* img, double cx, double cy, double scale = 1, double alpha = 1) {
    if (!img) return;
    const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
    cairo_save(cr);
    cairo_translate(cr, cx - w * scale / 2, cy - h * scale / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, img, 0, 0);
    // The filter belongs to the source pattern, so it has to be set again after each change of
    // source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

// Starts a mock of a 640 x 960 screen at (ox, oy) of the sheet: the state saved, the origin moved there
// and drawing clipped to the screen. The mock ends with cairo_restore.
void beginScreen(cairo_t* cr, double ox, double oy) {
    cairo_save(cr);
    cairo_translate(cr, ox, oy);
    cairo_rectangle(cr, 0, 0, 640, 960);
    cairo_clip(cr);
}

// The table as the game lays it out (640 × 960, y down here): top bar, pyramid rows at
// 780 - 52 row points from the bottom, the stock area, the draw button and the menu bar.
void mockTable(cairo_t* cr, const fs::path& root, double ox, double oy, int style, const char* background,
               const char* back, double cardScale) {
    // Each call hands over a surface that this function has to release, the icons inside their
    // loop and the others at the end.
    auto img = [&](const std::string& name) { return load(root / name); };
    beginScreen(cr, ox, oy);
    cairo_surface_t* bg = img(background);
    paintImage(cr, bg, 320, 480);
    char name[64];
    std::snprintf(name, sizeof name, "cards/Card%02d", style);
    cairo_surface_t* atlas = img(std::string(name) + ".png");
    const auto frames = readFrames(root / (std::string(name) + ".plist"));
    // Stock area: pile, waste slots, badge, draw button.
    cairo_surface_t* base = img("card_base.png");
    cairo_surface_t* backImg = img(back);
    // 289 up from the bottom edge, which is y 671 with y pointing down.
    const double y0 = 960 - (64 + 225);
    paintImage(cr, base, 320 + 45 + 60, y0, cardScale);
    paintImage(cr, base, 320 - 45 - 60, y0, cardScale);
    paintImage(cr, backImg, 320 - 45 - 60, y0, cardScale);
    // The style number picks the card, so the four mocks show different ones: style 1 takes frame
    // 11, style 2 frame 22.
    if (atlas && frames.size() == 52) drawFrame(cr, atlas, frames[(style * 11) % 52], 320 + 45 + 60, y0, cardScale);
    cairo_surface_t* badge = img("stack_num_bg.png");
    paintImage(cr, badge, 320, y0);
    setColor(cr, hex(0xffffff));
    drawTextCentered(cr, Font::NOTO_MEDIUM, 38, "23", 320, y0);
    cairo_surface_t* draw = img("draw.png");
    paintImage(cr, draw, 320, 960 - 160);
    // Pyramid.
    if (atlas && frames.size() == 52) {
        int n = style * 5;
        for (int row = 0; row < 7; ++row)
            for (int i = 0; i <= row; ++i) {
                // 19 has no common factor with 52, so the 28 cards of the pyramid are 28 different
                // frames.
                const Frame& f = frames[(n++ * 19) % 52];
                // Each row starts half a card further left and 52 lower. Row 0 has its card at
                // (320, 180); row 6 runs from x 50 to x 590 at y 492.
                drawFrame(cr, atlas, f, 320 - 90 * row / 2.0 + 90 * i, 960 - (780 - 52 * row), cardScale);
            }
    }
    // Top bar.
    cairo_rectangle(cr, 0, 0, 640, 70);
    setColor(cr, Rgba{0, 0, 0, 120 / 255.0});
    cairo_fill(cr);
    setColor(cr, hex(0xffffff));
    // The text call centres, so half the advance is added to the wanted left edge, here x 20 and
    // for the digits x 100.
    const double tw = textExtents(cr, Font::NOTO_MEDIUM, 24, "Time: ").x_advance;
    drawTextCentered(cr, Font::NOTO_MEDIUM, 24, "Time: ", tw / 2 + 20, 35);
    const double cw = textExtents(cr, Font::NOTO_MEDIUM, 24, "03:27").x_advance;
    drawTextCentered(cr, Font::NOTO_MEDIUM, 24, "03:27", cw / 2 + 100, 35);
    cairo_surface_t* pause = img("ic_pause_white_24dp.png");
    // The width is read before paintImage can test for null, hence the check here.
    if (pause) paintImage(cr, pause, 640 - cairo_image_surface_get_width(pause) - 30, 35);
    // Menu bar.
    cairo_rectangle(cr, 0, 960 - 86, 640, 86);
    setColor(cr, Rgba{0, 0, 0, 120 / 255.0});
    cairo_fill(cr);
    const std::pair<const char*, const char*> buttons[] = {
        {"menu/ic_settings_white_24dp.png", "Settings"}, {"menu/themes.png", "Themes"},
        {"menu/ic_undo_white_24dp.png", "Undo"},         {"menu/round_wb_incandescent_white_24dp.png", "Hint"},
        {"menu/ic_content_copy_white_24dp.png", "New"}};
    for (int k = 0; k < 5; ++k) {
        // Five equal columns of 128, with centres at 64, 192, 320, 448 and 576.
        const double x = 640 * 0.1 * (2 * k + 1);
        cairo_surface_t* icon = img(buttons[k].first);
        // The third button, Undo, gets a low alpha for both icon and text, which gives the look of
        // a disabled button.
        paintImage(cr, icon, x, 960 - 50, 1, k == 2 ? 60 / 255.0 : 1);
        setColor(cr, hex(0xffffff, k == 2 ? 60 / 255.0 : 1));
        drawTextCentered(cr, Font::NOTO_MEDIUM, 16, buttons[k].second, x, 960 - 14);
        if (icon) cairo_surface_destroy(icon);
    }
    for (cairo_surface_t* s : {bg, atlas, base, backImg, badge, draw, pause})
        if (s) cairo_surface_destroy(s);
    cairo_restore(cr);
}

// Text of a design-space label: centred on (x, yUp) measured from the bottom of the 960-high screen.
void label(cairo_t* cr, const char* text, double size, double x, double yUp, const Rgba& color, bool leftAt = false) {
    setColor(cr, color);
    // With leftAt, x is the left edge of the text and the centre moves right by half the advance;
    // otherwise x is the centre itself.
    const double w = textExtents(cr, Font::NOTO_MEDIUM, size, text).x_advance;
    drawTextCentered(cr, Font::NOTO_MEDIUM, size, text, leftAt ? x + w / 2 : x, 960 - yUp);
}

// Paints an asset with its centre yUp above the bottom of the 960-high screen. The file is loaded
// and released on each call, so nothing is left for the caller to free.
void imageUp(cairo_t* cr, const fs::path& root, const char* name, double x, double yUp, double scale = 1) {
    cairo_surface_t* s = load(root / name);
    paintImage(cr, s, x, 960 - yUp, scale);
    if (s) cairo_surface_destroy(s);
}

// Pixel size of an asset, or {0, 0} if it cannot be loaded, in which case the layout goes on with
// an empty width and height.
std::pair<int, int> sizeOf(const fs::path& root, const char* name) {
    cairo_surface_t* s = load(root / name);
    if (!s) return {0, 0};
    std::pair<int, int> wh{cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
    cairo_surface_destroy(s);
    return wh;
}

const Rgba kButtonGreen = hex(0x8bc34a);

// Draws the settings list from the top down. The closures share `top`, and each one takes its
// space through row, so the order of the calls below is the order on the screen.
void mockSettings(cairo_t* cr, const fs::path& root, double ox, double oy) {
    beginScreen(cr, ox, oy);
    imageUp(cr, root, "background_wood.png", 320, 480);
    cairo_rectangle(cr, 0, 0, 640, 960);
    setColor(cr, Rgba{0, 0, 0, 100 / 255.0});
    cairo_fill(cr);
    double top = 960;  // rows from the top of the list
    // Leaves 2 points between rows: the first call with 50 sets top to 908 and answers 910, so
    // that row covers 910 to 960 and the next one starts at 908.
    auto row = [&](double h) { top -= h + 2; return top + 2; };  // answers the row's bottom (y up)
    auto header = [&](const char* t) { const double b = row(50); label(cr, t, 20, 10, b + 14, hex(0xc8c8c8), true); };
    auto check = [&](const char* t, bool on) {
        const double b = row(100);
        label(cr, t, 26, 40, b + 50, hex(0xffffff), true);
        imageUp(cr, root, "ui/check_box_normal.png", 640 - 20 - 28, b + 50);
        // The active picture goes over the normal box, so it has to be painted second.
        if (on) imageUp(cr, root, "ui/check_box_active.png", 640 - 20 - 28, b + 50);
    };
    auto slider = [&](const char* t, double v) {
        const double b = row(100);
        label(cr, t, 26, 40, b + 50, hex(0xffffff), true);
        const auto [tw, th] = sizeOf(root, "ui/sliderTrack.png");
        const double left = 640 - 48 - tw;
        imageUp(cr, root, "ui/sliderTrack.png", left + tw / 2.0, b + 50);
        cairo_save(cr);
        // Shows only the left part of the progress picture: at v = 0.7 the clip ends at 70 percent
        // of the track width, where the thumb is centred as well. The clip spans the full height,
        // so it cuts sideways only.
        cairo_rectangle(cr, left, 0, tw * v, 960);
        cairo_clip(cr);
        imageUp(cr, root, "ui/sliderProgress.png", left + tw / 2.0, b + 50);
        cairo_restore(cr);
        imageUp(cr, root, "ui/switch-thumb.png", left + tw * v, b + 50);
        (void)th;
    };
    auto divider = [&] { const double b = row(50); imageUp(cr, root, "ui/divider.png", 320, b + 25); };
    auto item = [&](const char* t) { const double b = row(100); label(cr, t, 26, 40, b + 50, hex(0xffffff), true); };
    header("Settings");
    check("Display time", true);
    divider();
    header("Sound");
    check("Enable", false);
    slider("Volume", 0.7);
    divider();
    header("Animation");
    check("Card flip", true);
    slider("Duration", 0.1);
    divider();
    item("Privacy Policy");
    // The list takes 6 * 52 + 6 * 102 = 924 points, so its last row reaches below the top edge of
    // this 100-high bar. The bar comes after the list in order to lie over it.
    cairo_rectangle(cr, 0, 860, 640, 100);
    setColor(cr, Rgba{0, 0, 0, 120 / 255.0});
    cairo_fill(cr);
    label(cr, "Statistics", 36, 128, 50, kButtonGreen);
    label(cr, "Share", 38, 320, 50, kButtonGreen);
    label(cr, "Close", 38, 512, 50, kButtonGreen);
    cairo_restore(cr);
}

// Draws the theme page with the same top-down row scheme as mockSettings. The column centres of
// the background row are kept and used again for the effects further down.
void mockTheme(cairo_t* cr, const fs::path& root, double ox, double oy) {
    beginScreen(cr, ox, oy);
    setColor(cr, hex(0xdcdcdc));
    cairo_paint(cr);
    const Rgba text = hex(0x353535);
    double top = 960;
    auto row = [&](double h) { top -= h + 2; return top + 2; };
    auto header = [&](const char* t) { const double b = row(40); label(cr, t, 26, 320, b + 10, text); };
    // One row of five columns: three pictures with the selected one under the first, then two
    // faint card bases with an icon below each. Returns the column centres.
    auto items = [&](bool card) {
        const double b = row(180);
        const char* names[] = {card ? "card_back.png" : "background_s.png",
                               card ? "card_back_green.png" : "background_desrt_s.png",
                               card ? "card_back_red.png" : "background_wood_s.png",
                               card ? "selected_card_back.png" : "selected_background_s.png"};
        double x = 0;
        std::vector<double> xs;
        for (int i = 0; i < 5; ++i) {
            // The last two columns have no picture of their own and are spaced by the width of the
            // selected one.
            const auto [w, h] = sizeOf(root, names[std::min(i, 3)]);
            // Each centre is half a width plus 65 to the right of the one before. With pictures 90
            // wide the centres are 75, 185, 295, 405 and 515.
            x = i == 0 ? w / 2.0 + 30 : x + w / 2.0 + 65;
            xs.push_back(x);
            (void)h;
        }
        // Painted before the pictures, so that the first one covers its middle and only what
        // sticks out can be seen.
        imageUp(cr, root, names[3], xs[0], b + 90);
        for (int i = 0; i < 3; ++i) imageUp(cr, root, names[i], xs[i], b + 90);
        cairo_save(cr);
        // imageUp has no alpha, so both bases go into a group that is then painted once at 50/255.
        cairo_push_group(cr);
        imageUp(cr, root, "card_base.png", xs[3], b + 90);
        imageUp(cr, root, "card_base.png", xs[4], b + 90);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 50 / 255.0);
        cairo_restore(cr);
        const double b2 = row(80);
        imageUp(cr, root, "ui/ic_color_lens_black_36dp.png", xs[3], b2 + 40);
        imageUp(cr, root, "ui/ic_image_black_36dp.png", xs[4], b2 + 40);
        return xs;
    };
    header("Card Back");
    items(true);
    row(20);
    header("Background");
    // Kept because the effect pictures stand in the same columns as the backgrounds.
    const auto xs = items(false);
    row(20);
    header("Card size");
    {
        const double b = row(280);
        // Three cards at x 360, 450 and 540, one card width of 90 apart, to show how much room is
        // left between them at scale 0.97.
        for (int k = 4; k <= 6; ++k) imageUp(cr, root, "card_back.png", k * 90, b + 160, 0.97);
        for (auto [t, y] : {std::pair{"Width", 200.0}, {"height", 100.0}}) {
            label(cr, t, 26, 80, b + y + 55, text);
            const auto [tw, th] = sizeOf(root, "ui/sliderTrack.png");
            imageUp(cr, root, "ui/sliderTrack.png", tw / 2.0 + 30, b + y);
            cairo_save(cr);
            // The track starts at x 30 and both sliders stand at 90 percent, so clip and thumb
            // share the same end.
            cairo_rectangle(cr, 30, 0, tw * 0.9, 960);
            cairo_clip(cr);
            imageUp(cr, root, "ui/sliderProgress.png", tw / 2.0 + 30, b + y);
            cairo_restore(cr);
            imageUp(cr, root, "ui/switch-thumb.png", 30 + tw * 0.9, b + y);
            (void)th;
        }
    }
    row(20);
    header("Effect");
    {
        const double b = row(300);
        const char* fx[] = {"particle_none.png", "particle1.png", "particle2.png", "particle3.png", "particle4.png"};
        for (int i = 0; i < 5; ++i) imageUp(cr, root, fx[i], xs[i], b + 200);
        // Marks the fifth effect. Unlike in the rows above, the selected picture is painted after
        // the one it marks.
        imageUp(cr, root, "selected_background_s.png", xs[4], b + 200);
    }
    cairo_rectangle(cr, 0, 870, 640, 90);
    setColor(cr, Rgba{1, 1, 1, 120 / 255.0});
    cairo_fill(cr);
    label(cr, "Close", 38, 640 * 0.85, 45, hex(0x689f38));
    cairo_restore(cr);
}

// Draws the card face page: four pictures one below the other, with the cursor behind the second.
void mockFaces(cairo_t* cr, const fs::path& root, double ox, double oy) {
    beginScreen(cr, ox, oy);
    setColor(cr, hex(0xdcdcdc));
    cairo_paint(cr);
    label(cr, "Card Face", 26, 320, 960 - 40, hex(0x353535));
    const double rowBottom = 960 - 60 - 580;
    // The width of the fourth face sets the x centre for the whole column, so the faces line up
    // only while their widths agree.
    const auto [w, h] = sizeOf(root, "card_type4.png");
    // rowBottom is 320, so the cursor is at 680, the height of the second face: 320 + 500 - 140.
    // It is painted first and lies under that face.
    imageUp(cr, root, "cursor.png", w / 2.0 + 50, rowBottom + 360);
    const char* faces[] = {"card_type1.png", "card_type2.png", "card_type3.png", "card_type4.png"};
    for (int i = 0; i < 4; ++i) imageUp(cr, root, faces[i], w / 2.0 + 50, rowBottom + 500 - 140 * i);
    (void)h;
    cairo_restore(cr);
}

// Shows two dialogs on one dimmed screen. Each is drawn in its own scaled coordinate space, where
// y counts up from the bottom of the dialog picture.
void mockDialogs(cairo_t* cr, const fs::path& root, double ox, double oy) {
    beginScreen(cr, ox, oy);
    imageUp(cr, root, "background.png", 320, 480);
    cairo_rectangle(cr, 0, 0, 640, 960);
    setColor(cr, Rgba{0, 0, 0, 70 / 255.0});
    cairo_fill(cr);
    // Clear display panel, scaled into the upper half of the mock.
    const auto [pw, ph] = sizeOf(root, "ui/dlg.png");
    cairo_save(cr);
    // Half of the width at scale 0.7 is pw * 0.35, which centres the panel on x 320; its top edge
    // comes to y 20.
    cairo_translate(cr, 320 - pw * 0.35, 20);
    cairo_scale(cr, 0.7, 0.7);
    // label and imageUp draw at 960 - yUp. After this shift, yUp = ph lands on the panel's top
    // edge and yUp = 0 on its bottom edge.
    cairo_translate(cr, 0, -(960 - ph));  // panel's own y-up space: the image's bottom at y 0
    imageUp(cr, root, "ui/dlg.png", pw / 2.0, ph / 2.0);
    const auto [lw, lh] = sizeOf(root, "ui/clear_logo.png");
    // Keeps the top of the logo 40 below the top of the panel, whatever its height.
    imageUp(cr, root, "ui/clear_logo.png", pw / 2.0, ph - lh / 2.0 - 40);
    label(cr, "Time 02:05", 36, pw / 2.0, ph / 2.0 + 100, hex(0x000000));
    imageUp(cr, root, "ui/crown.png", pw / 2.0, ph / 2.0 - 5);
    const char* lines[] = {"1st  01:35", "2nd  02:05", "3rd  --:--", "4th  --:--", "5th  --:--"};
    for (int i = 0; i < 5; ++i)
        label(cr, lines[i], 36, pw / 2.0, ph / 2.0 - 40 * i - 50, i == 1 ? hex(0xff0000) : hex(0x000000));
    (void)lw;
    cairo_restore(cr);
    // Choice dialog in the lower half.
    const auto [dw, dh] = sizeOf(root, "ui/dlg_min.png");
    cairo_save(cr);
    cairo_translate(cr, 320 - dw * 0.45 * 0.9, 960 - dh * 0.9 - 20);
    cairo_scale(cr, 0.9, 0.9);
    cairo_translate(cr, 0, -(960 - dh));
    imageUp(cr, root, "ui/dlg_min.png", dw / 2.0, dh / 2.0);
    label(cr, "No more moves!", 40, dw / 2.0, dh - 60, hex(0xffffff));
    // Shares the height between the title and the bottom margin among three choices. A picture 480
    // high gives a step of 120, with the choices at 100, 220 and 340 under the title at 420.
    const double step = (dh - 60 - 60) / 3.0;
    label(cr, "Cancel", 36, dw / 2.0, step - 20, kButtonGreen);
    label(cr, "Retry", 36, dw / 2.0, 2 * step - 20, kButtonGreen);
    label(cr, "New Game", 36, dw / 2.0, 3 * step - 20, kButtonGreen);
    cairo_restore(cr);
    // The restore before this one ends the dialog's scaling; this one ends the screen begun by
    // beginScreen.
    cairo_restore(cr);
}

}  // namespace

// Loads the pictures, lays them out, then draws. The layout has to be complete first because the
// height of the sheet depends on it. Below the pictures come four preview strips, one per face
// style, and two rows of four screen mocks.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: assetsheet ASSETS_DIR OUTPUT.png\n");
        return 2;
    }
    const fs::path root = argv[1];
    loadFonts();

    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".png") files.push_back(e.path());
    // Directory iteration has no defined order; sorting keeps the sheet the same from run to run.
    std::sort(files.begin(), files.end());

    std::vector<Item> items;
    for (const auto& p : files) {
        cairo_surface_t* s = load(p);
        // A picture that cannot be read is left out of the sheet and of the count printed at the
        // end.
        if (!s) continue;
        Item it{fs::relative(p, root).string(), s, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s), 1};
        // Pictures outside cards/ are brought down to a height of 400: one of 640 x 960 gets 400 /
        // 960 and is drawn about 267 wide. Atlases keep their size here.
        if (it.name.rfind("cards/", 0) != 0 && it.h > 400) it.scale = 400.0 / it.h;
        // Applies to atlases too. A picture at the limit is 2652 wide, which together with the
        // left margin just passes the wrap test of the layout.
        if (it.w * it.scale > kSheetWidth - 2 * kMargin) it.scale = double(kSheetWidth - 2 * kMargin) / it.w;
        items.push_back(it);
    }

    // Flow layout in rows.
    struct Placed {
        const Item* item;
        double x, y;
    };
    std::vector<Placed> placed;
    double x = kMargin, y = kMargin, rowH = 0;
    auto labelOf = [](const Item& it) {
        char label[256];
        // snprintf cuts a caption that is too long for the buffer.
        std::snprintf(label, sizeof label, "%s  %dx%d", it.name.c_str(), it.w, it.h);
        return std::string(label);
    };
    // The real canvas cannot exist before the layout is known, so this tiny one supplies a context
    // for measuring text.
    Canvas measure(1, 1);
    for (const Item& it : items) {
        const double labelW = textExtents(measure.cr(), Font::SANS, 13, labelOf(it)).x_advance;
        // A cell is as wide as the wider of picture and caption, so that a long name does not run
        // into the next cell.
        const double w = std::max(it.w * it.scale, labelW), h = it.h * it.scale + kLabel;
        if (x + w > kSheetWidth - kMargin) {
            x = kMargin;
            y += rowH + kMargin;
            rowH = 0;
        }
        // Points into items, which must not grow or be reordered from here on.
        placed.push_back({&it, x, y});
        x += w + kMargin;
        rowH = std::max(rowH, h);
    }
    y += rowH + kMargin;

    // Table preview: the pyramid of each face style at card scale 0.7 and 0.97 on the felt.
    const double previewTop = y;
    const double previewH = 420;
    const int styles = 4;
    const double mockTop = previewTop + styles * (previewH + kMargin);
    // Room for two rows of mocks, the margin between them and two more margins below.
    const int sheetH = int(mockTop + 2 * 960 + 3 * kMargin);

    Canvas sheet(kSheetWidth, sheetH);
    cairo_t* cr = sheet.cr();
    setColor(cr, hex(0x2b2f36));
    cairo_paint(cr);
    for (const Placed& p : placed) {
        const Item& it = *p.item;
        checker(cr, p.x, p.y, it.w * it.scale, it.h * it.scale);
        cairo_save(cr);
        cairo_translate(cr, p.x, p.y);
        cairo_scale(cr, it.scale, it.scale);
        cairo_set_source_surface(cr, it.image, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        const std::string label = labelOf(it);
        setColor(cr, hex(0xe8e8e8));
        cairo_text_extents_t e = textExtents(cr, Font::SANS, 13, label);
        // Starts the caption about at the picture's left edge and centres it 15 below the picture,
        // halfway into the kLabel space.
        drawTextCentered(cr, Font::SANS, 13, label, p.x + e.width / 2 + 1, p.y + it.h * it.scale + 15);
    }

    // May be null; the strips then show the plain sheet colour.
    cairo_surface_t* felt = load(root / "background.png");
    for (int s = 0; s < styles; ++s) {
        char name[64];
        std::snprintf(name, sizeof name, "cards/Card%02d", s + 1);
        cairo_surface_t* atlas = load(root / (std::string(name) + ".png"));
        const auto frames = readFrames(root / (std::string(name) + ".plist"));
        const double top = previewTop + s * (previewH + kMargin);
        cairo_save(cr);
        cairo_rectangle(cr, kMargin, top, kSheetWidth - 2 * kMargin, previewH);
        cairo_clip(cr);
        if (felt) {
            cairo_pattern_t* pat = cairo_pattern_create_for_surface(felt);
            // Mirrors the picture at its edges, so the repeats meet without a hard seam.
            cairo_pattern_set_extend(pat, CAIRO_EXTEND_REFLECT);
            cairo_set_source(cr, pat);
            cairo_paint(cr);
            // The context holds its own reference to the pattern, so this one can be dropped.
            cairo_pattern_destroy(pat);
        }
        if (atlas && frames.size() == 52) {
            // Rows 52 points apart, neighbours one card width apart, as on the table.
            for (int k = 0; k < 2; ++k) {
                const double scale = k == 0 ? 0.7 : 0.97;
                const double ox = kMargin + 40 + k * 700 + 3.5 * 90, oy = top + 60;
                int n = s * 13;
                for (int row = 0; row < 6; ++row)
                    for (int i = 0; i <= row; ++i) {
                        // 7 has no common factor with 52, so the 21 cards are all different; the
                        // start of s * 13 gives each style another selection.
                        const Frame& f = frames[(n++ * 7) % 52];
                        drawFrame(cr, atlas, f, ox - 90 * row / 2.0 + 90 * i, oy + 52 * row, scale);
                    }
            }
            // Every card of the style at 0.7, in suit rows.
            for (std::size_t i = 0; i < frames.size(); ++i) {
                const Frame& f = frames[i];
                const int suit = int(std::string("cdhs").find(f.name[0]));
                const int rank = std::atoi(f.name.c_str() + 1);
                // The suit picks the row and the rank the column. h12.png has suit 2 and rank 12,
                // so it goes to x 24 + 1460 + 11 * 68 = 2232 and y top + 55 + 192.
                drawFrame(cr, atlas, f, kMargin + 1460 + (rank - 1) * 68, top + 55 + suit * 96, 0.7);
            }
        }
        cairo_restore(cr);
        if (atlas) cairo_surface_destroy(atlas);
    }
    if (felt) cairo_surface_destroy(felt);
    // Mocks are 640 wide and start 660 apart, which leaves 20 between them; the last ends at x
    // 2644. The third uses card scale 0.7, the others 0.97.
    mockTable(cr, root, kMargin, mockTop, 1, "background.png", "card_back.png", 0.97);
    mockTable(cr, root, kMargin + 660, mockTop, 2, "background_desrt.png", "card_back_green.png", 0.97);
    mockTable(cr, root, kMargin + 1320, mockTop, 3, "background_wood.png", "card_back_red.png", 0.7);
    mockTable(cr, root, kMargin + 1980, mockTop, 4, "background.png", "card_back.png", 0.97);
    const double mockTop2 = mockTop + 960 + kMargin;
    mockSettings(cr, root, kMargin, mockTop2);
    mockTheme(cr, root, kMargin + 660, mockTop2);
    mockFaces(cr, root, kMargin + 1320, mockTop2);
    mockDialogs(cr, root, kMargin + 1980, mockTop2);
    // Frees only the surfaces; the list itself stays for the count printed below.
    for (auto& it : items) cairo_surface_destroy(it.image);

    sheet.savePng(argv[2]);
    std::printf("assetsheet: %zu images -> %s\n", items.size(), argv[2]);
    return 0;
}
