// Every file the game names exists in the generated assets, with its size where the layout fixes it.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <string>

namespace {

// Decodes the generated pictures with cairo and checks them, and the other named files, against
// two tables, kImages and kOtherFiles. The first test walks kImages at 1x, the second walks it
// again for the @2x and @3x files and adds the four card atlases, the third takes kOtherFiles by
// size on disk, and the last holds a few panels against layout numbers. The tests share only the
// tables and this root path, so they need no order. ASSETS_DIR is a macro, so the directory is
// fixed when the test is compiled.
const std::filesystem::path kAssets = ASSETS_DIR;

struct ImageSpec {
    const char* name;
    // The width alone decides whether both are compared, so a row that fixes a height must give a
    // nonzero width too.
    int width, height;  // 0: any size
    // Rows that leave this out get true; with false the check turns round and the @2x and @3x
    // files must not exist.
    bool scaled = true;  // also drawn at 2x and 3x ("name@2x.png", "name@3x.png")
};

// Sizes that other code relies on: card frames and backs (the card-back rectangle 55, 0, 90, 128 and
// the 145 × 164 photo card), backgrounds and their thumbnails, the panels with fixed content sizes.
const ImageSpec kImages[] = {
    {"card_back.png", 90, 128},
    {"card_back_green.png", 90, 128},
    {"card_back_red.png", 90, 128},
    {"card_base.png", 90, 128},
    {"card_frame.png", 90, 128},
    {"background.png", 640, 960, false},
    {"background_desrt.png", 640, 960, false},
    {"background_wood.png", 640, 960, false},
    {"background_s.png", 90, 135},
    {"background_desrt_s.png", 90, 135},
    {"background_wood_s.png", 90, 135},
    {"menu/ic_undo_white_24dp.png", 0, 0},
    {"menu/round_wb_incandescent_white_24dp.png", 0, 0},
    {"menu/ic_content_copy_white_24dp.png", 0, 0},
    {"menu/ic_settings_white_24dp.png", 0, 0},
    {"menu/themes.png", 0, 0},
    {"ic_pause_white_24dp.png", 0, 0},
    {"ic_pause_white_disable_24dp.png", 0, 0},
    {"ui/ic_color_lens_black_36dp.png", 0, 0},
    {"ui/ic_image_black_36dp.png", 0, 0},
    {"stack_num_bg.png", 0, 0},
    {"draw.png", 0, 0},
    {"draw_disable.png", 0, 0},
    {"ui/dlg.png", 0, 0},
    {"ui/dlg_min.png", 0, 0},
    {"ui/confirm.png", 542, 202},
    {"ui/bg2.png", 600, 750},
    {"ui/divider.png", 0, 0},
    {"ui/check_box_normal.png", 0, 0},
    {"ui/check_box_normal_press.png", 0, 0},
    {"ui/check_box_active.png", 0, 0},
    {"ui/check_box_normal_disable.png", 0, 0},
    {"ui/check_box_active_disable.png", 0, 0},
    {"ui/sliderTrack.png", 0, 0},
    {"ui/sliderProgress.png", 0, 0},
    {"ui/switch-thumb.png", 0, 0},
    {"ui/clear_logo.png", 0, 0},
    {"ui/crown.png", 0, 0},
    {"ui/clear_no_time.png", 0, 0},
    {"cursor.png", 0, 0},
    {"selected_card_back.png", 0, 0},
    {"selected_background_s.png", 0, 0},
    {"card_type1.png", 0, 0},
    {"card_type2.png", 0, 0},
    {"card_type3.png", 0, 0},
    {"card_type4.png", 0, 0},
    {"particle1.png", 0, 0},
    {"particle2.png", 0, 0},
    {"particle3.png", 0, 0},
    {"particle4.png", 0, 0},
    {"particle_none.png", 0, 0},
    {"particle_none_ja.png", 0, 0},
    {"icon/tavolin8.png", 256, 256, false},
};

// These are not decoded here, only checked for presence and a size above zero.
const char* const kOtherFiles[] = {
    "cards/Card01.plist",       "cards/Card02.plist",       "cards/Card03.plist",
    "cards/Card04.plist",       "particle_texture1.plist",  "particle_texture2.plist",
    "particle_texture3.plist",  "particle_texture4.plist",  "se/card-turn-over1.ogg",
    "se/card-shuffle2.ogg",     "se/clear.ogg",             "se/card-put1.ogg",
    "fonts/NotoSansCJKjp-Medium.otf", "fonts/NotoSansMonoCJKjp-Regular.otf",
    "fonts/LICENSE-NotoSansCJK.txt",  "licenses/material-design-icons.txt",
};

TEST(AssetFiles, EveryNamedImageLoadsWithItsSize) {
    for (const ImageSpec& spec : kImages) {
        SCOPED_TRACE(spec.name);
        // cairo returns a surface even when loading fails and reports the failure in its status,
        // so the status is asserted before the size is read.
        cairo_surface_t* s = cairo_image_surface_create_from_png((kAssets / spec.name).c_str());
        ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << "missing or not a PNG";
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        cairo_surface_destroy(s);
        if (spec.width) {
            EXPECT_EQ(w, spec.width);
            EXPECT_EQ(h, spec.height);
        }
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
    }
}

// An unreadable file gives -1 by -1 instead of stopping the test. A missing scaled file then fails
// its comparison even if the 1x image is missing too: at scale 2 the expected width would be -2,
// not -1.
std::pair<int, int> pngSize(const std::filesystem::path& file) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
    std::pair<int, int> wh{-1, -1};
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
        wh = {cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
    cairo_surface_destroy(s);
    return wh;
}

std::string scaledName(const std::string& name, int scale) {
    return name.substr(0, name.rfind('.')) + "@" + std::to_string(scale) + "x" + name.substr(name.rfind('.'));
}

// The art of 2x and 3x shows the same points as its 1x image: exactly 2 and 3 times its pixels. The
// tables' backgrounds and the application icon come at 1x only.
TEST(AssetFiles, ScaledArtIsTwiceAndThriceItsImage) {
    for (const ImageSpec& spec : kImages) {
        SCOPED_TRACE(spec.name);
        const auto [w, h] = pngSize(kAssets / spec.name);
        for (int scale : {2, 3}) {
            const std::filesystem::path file = kAssets / scaledName(spec.name, scale);
            // An unexpected scaled file is a failure as well, so adding one for a 1x-only image
            // means changing its row.
            if (!spec.scaled) {
                EXPECT_FALSE(std::filesystem::exists(file)) << file;
                continue;
            }
            // The expected size comes from the 1x file as read, not from the table, so rows with
            // size 0 are checked too. For example, 542 by 202 asks for 1084 by 404 and 1626 by
            // 606.
            EXPECT_EQ(pngSize(file), std::make_pair(w * scale, h * scale)) << file;
        }
    }
    // The atlas textures have no row in kImages, so their scaled files are compared here.
    for (const char* atlas : {"cards/Card01", "cards/Card02", "cards/Card03", "cards/Card04"}) {
        const auto [w, h] = pngSize(kAssets / (std::string(atlas) + ".png"));
        for (int scale : {2, 3})
            EXPECT_EQ(pngSize(kAssets / scaledName(std::string(atlas) + ".png", scale)),
                      std::make_pair(w * scale, h * scale))
                << atlas << " at " << scale;
    }
}

TEST(AssetFiles, EveryOtherNamedFileIsPresentAndNotEmpty) {
    for (const char* name : kOtherFiles) {
        SCOPED_TRACE(name);
        // The error_code overload keeps a missing file from throwing. It then returns the largest
        // unsigned value, which passes the check against 0, so only the check of ec catches that
        // case.
        std::error_code ec;
        EXPECT_GT(std::filesystem::file_size(kAssets / name, ec), 0u);
        EXPECT_FALSE(ec) << ec.message();
    }
}

// Panels must fit the 640-point-wide design, and the notice panel must show its text and card above
// the bottom edge (it is centred 85 points below it).
TEST(AssetFiles, PanelsFitTheirPlaces) {
    // Reads the 1x pictures, whose pixels stand for design points, so the results compare directly
    // with the layout numbers below.
    auto size = [](const char* name) {
        cairo_surface_t* s = cairo_image_surface_create_from_png((kAssets / name).c_str());
        std::pair<int, int> wh{cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
        cairo_surface_destroy(s);
        return wh;
    };
    for (const char* name : {"ui/dlg.png", "ui/dlg_min.png", "ui/bg2.png", "ui/confirm.png", "card_type1.png"}) {
        SCOPED_TRACE(name);
        EXPECT_LE(size(name).first, 640);
    }
    const auto [dlgW, dlgH] = size("ui/dlg.png");
    // Half the height less the 85 points is what shows above the edge, and the card's far side
    // lies at 100 + 64 = 164, with 10 to spare. The panel must be at least 518 high: 518 / 2 - 85
    // = 174.
    EXPECT_GE(dlgH / 2 - 85, 164 + 10) << "the photo card (100 ± 64) must sit on the visible part";
    const auto [menuW, menuH] = size("menu/ic_undo_white_24dp.png");
    EXPECT_LE(menuW, 128);
    // Leaves at most 56 points for the icon's height.
    EXPECT_LE(menuH, 78 - 22) << "the icon must leave room for the caption under it";
}

}  // namespace
