#include <cstdint>
#include <fstream>
#include <sstream>

#include "Generators.h"

namespace assetgen {

namespace {

// Code points of the Material Icons font (its ligature names in the comments).
constexpr std::uint32_t kUndo = 0xe166;            // undo
constexpr std::uint32_t kBulb = 0xe42e;            // wb_incandescent
constexpr std::uint32_t kContentCopy = 0xe14d;     // content_copy
constexpr std::uint32_t kSettings = 0xe8b8;        // settings
constexpr std::uint32_t kPalette = 0xe40a;         // palette
constexpr std::uint32_t kPause = 0xe034;           // pause
constexpr std::uint32_t kColorLens = 0xe3b7;       // color_lens
constexpr std::uint32_t kImage = 0xe3f4;           // image

void icon(const Output& out, int scale, const char* name, std::uint32_t cp, int size, const Rgba& color) {
    Canvas c(size, size, scale);
    setColor(c.cr(), color);
    drawIcon(c.cr(), cp, size, size / 2.0, size / 2.0);
    out.png(c, name);
}

}  // namespace

void writeIcons(const Output& out, int scale) {
    // Bar icons: 48 px, the icon of a 128 × 78 menu button above its caption, and of the top bar.
    const Rgba white = hex(0xffffff);
    icon(out, scale, "menu/ic_undo_white_24dp.png", kUndo, 48, white);
    icon(out, scale, "menu/round_wb_incandescent_white_24dp.png", kBulb, 48, white);
    icon(out, scale, "menu/ic_content_copy_white_24dp.png", kContentCopy, 48, white);
    icon(out, scale, "menu/ic_settings_white_24dp.png", kSettings, 48, white);
    icon(out, scale, "menu/themes.png", kPalette, 48, white);
    icon(out, scale, "ic_pause_white_24dp.png", kPause, 48, white);
    icon(out, scale, "ic_pause_white_disable_24dp.png", kPause, 48, white.withAlpha(0.35));
    // Dialog icons: black on the light theme dialog, under the 90-pixel-wide items.
    const Rgba black = hex(0x000000, 0.87);
    icon(out, scale, "ui/ic_color_lens_black_36dp.png", kColorLens, 56, black);
    icon(out, scale, "ui/ic_image_black_36dp.png", kImage, 56, black);

    if (scale != 1) return;
    std::ifstream licence("/usr/share/doc/fonts-material-design-icons-iconfont/copyright", std::ios::binary);
    std::ostringstream text;
    text << "The menu and dialog icons are drawn from the Material Icons font of Debian's\n"
            "fonts-material-design-icons-iconfont package, under the following terms.\n\n"
         << licence.rdbuf();
    out.file("licenses/material-design-icons.txt", text.str());
}

}  // namespace assetgen
