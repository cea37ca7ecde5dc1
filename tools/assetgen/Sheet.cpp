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

struct Item {
    std::string name;
    cairo_surface_t* image;
    int w, h;
    double scale;
};

constexpr int kSheetWidth = 2480, kMargin = 24, kLabel = 30;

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
    int x, y, w, h;
};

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
        pos = end;
        if (key.size() != 7 || key.substr(3) != ".png") continue;
        Frame fr{key, 0, 0, 0, 0};
        const std::size_t close = text.find("</dict>", pos);
        for (auto [k, field] : {std::pair{"x", &fr.x}, {"y", &fr.y}, {"w", &fr.w}, {"h", &fr.h}}) {
            const std::size_t at = text.find(std::string("<key>") + k + "</key>", pos);
            if (at == std::string::npos || at > close) continue;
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
    cairo_translate(cr, cx - f.w * scale / 2, cy - f.h * scale / 2);
    cairo_scale(cr, scale, scale);
    cairo_rectangle(cr, 0, 0, f.w, f.h);
    cairo_clip(cr);
    cairo_set_source_surface(cr, atlas, -f.x, -f.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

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
    std::sort(files.begin(), files.end());

    std::vector<Item> items;
    for (const auto& p : files) {
        cairo_surface_t* s = load(p);
        if (!s) continue;
        Item it{fs::relative(p, root).string(), s, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s), 1};
        if (it.name.rfind("cards/", 0) != 0 && it.h > 400) it.scale = 400.0 / it.h;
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
        std::snprintf(label, sizeof label, "%s  %dx%d", it.name.c_str(), it.w, it.h);
        return std::string(label);
    };
    Canvas measure(1, 1);
    for (const Item& it : items) {
        const double labelW = textExtents(measure.cr(), Font::SANS, 13, labelOf(it)).x_advance;
        const double w = std::max(it.w * it.scale, labelW), h = it.h * it.scale + kLabel;
        if (x + w > kSheetWidth - kMargin) {
            x = kMargin;
            y += rowH + kMargin;
            rowH = 0;
        }
        placed.push_back({&it, x, y});
        x += w + kMargin;
        rowH = std::max(rowH, h);
    }
    y += rowH + kMargin;

    // Table preview: the pyramid of each face style at card scale 0.7 and 0.97 on the felt.
    const double previewTop = y;
    const double previewH = 420;
    const int styles = 4;
    const int sheetH = int(previewTop + styles * (previewH + kMargin) + kMargin);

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
        drawTextCentered(cr, Font::SANS, 13, label, p.x + e.width / 2 + 1, p.y + it.h * it.scale + 15);
    }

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
            cairo_pattern_set_extend(pat, CAIRO_EXTEND_REFLECT);
            cairo_set_source(cr, pat);
            cairo_paint(cr);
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
                        const Frame& f = frames[(n++ * 7) % 52];
                        drawFrame(cr, atlas, f, ox - 90 * row / 2.0 + 90 * i, oy + 52 * row, scale);
                    }
            }
            // Every card of the style at 0.7, in suit rows.
            for (std::size_t i = 0; i < frames.size(); ++i) {
                const Frame& f = frames[i];
                const int suit = int(std::string("cdhs").find(f.name[0]));
                const int rank = std::atoi(f.name.c_str() + 1);
                drawFrame(cr, atlas, f, kMargin + 1460 + (rank - 1) * 68, top + 55 + suit * 96, 0.7);
            }
        }
        cairo_restore(cr);
        if (atlas) cairo_surface_destroy(atlas);
    }
    if (felt) cairo_surface_destroy(felt);
    for (auto& it : items) cairo_surface_destroy(it.image);

    sheet.savePng(argv[2]);
    std::printf("assetsheet: %zu images -> %s\n", items.size(), argv[2]);
    return 0;
}
