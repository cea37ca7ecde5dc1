/*
 * Checks that a window's geometry survives being written as a property list and read back, that
 * damaged files read as nothing, and that a saved geometry is fitted to the displays present now.
 * The small builders below write files by hand, so reading is also tested without the game's own
 * writer: a damaged file is the good one with a single entry replaced, dropped or added, or its
 * text cut. The placement test touches no file and works on plain rectangles.
 */
#include "desktop/WindowGeometryFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "felt/backend/SdlView.h"
#include "felt/io/TempDir.h"

using desktop::WindowGeometryFile;
using felt::SdlView;
using felt::WindowGeometry;

namespace {

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string plistOf(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body +
           "</dict>\n</plist>\n";
}

// The good file's entries, with `key` given `value` instead (or left out when `value` is empty).
std::string entries(const std::string& key = "", const std::string& value = "") {
    const std::pair<const char*, const char*> good[] = {
        {"x", "<integer>40</integer>"},     {"y", "<integer>-20</integer>"},
        {"width", "<integer>900</integer>"}, {"height", "<integer>700</integer>"},
        {"fullscreen", "<false/>"},          {"maximized", "<true/>"}};
    std::string out;
    for (const auto& [name, goodValue] : good) {
        // With the default arguments `key` is empty and matches no name, so each good entry stays;
        // a matching key with an empty value is dropped.
        if (name == key && value.empty()) continue;
        out += "<key>" + std::string(name) + "</key>" + (name == key ? value : goodValue);
    }
    return out;
}
const std::string kGood = entries();

}  // namespace

TEST(WindowGeometryFile, WhatIsWrittenComesBack) {
    felt::testing::TempDir dir;
    const std::string path = WindowGeometryFile::path(dir.path());
    EXPECT_EQ(path, dir.path() + "/window");
    // A folder given with its trailing slash must not yield a doubled one.
    EXPECT_EQ(WindowGeometryFile::path("/data/"), "/data/window");
    // The two geometries set opposite flags, so mixing up fullscreen and maximized on either side
    // would show; the first also has a negative x, as on a display left of the main one.
    for (const WindowGeometry& geometry :
         {WindowGeometry{-1200, 30, 640, 960, true, false}, WindowGeometry{10, 20, 1600, 900, false, true}}) {
        ASSERT_TRUE(WindowGeometryFile::write(path, geometry));
        EXPECT_EQ(WindowGeometryFile::read(path), geometry);
    }
    writeText(path, plistOf(kGood));
    EXPECT_EQ(WindowGeometryFile::read(path), (WindowGeometry{40, -20, 900, 700, false, true}));
    // An entry the game does not know is no damage.
    writeText(path, plistOf(kGood + "<key>monitor</key><string>HDMI-1</string>"));
    EXPECT_EQ(WindowGeometryFile::read(path), (WindowGeometry{40, -20, 900, 700, false, true}));
}

TEST(WindowGeometryFile, ADamagedFileIsIgnored) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Apart from the first two, each row spoils the good file in one way, so a refusal points at
    // that one rule. The cut at 120 characters falls inside the opening integer tag of y. The
    // padded row adds an unknown key, which is accepted when short, so there it is the size that
    // is refused.
    const Case cases[] = {
        {"empty", ""},
        {"not a property list", "x=40 y=20"},
        {"cut short", plistOf(kGood).substr(0, 120)},
        {"a key missing", plistOf(entries("maximized", ""))},
        {"a width of text", plistOf(entries("width", "<string>900</string>"))},
        {"a real height", plistOf(entries("height", "<real>700.5</real>"))},
        {"no size", plistOf(entries("width", "<integer>0</integer>"))},
        {"wider than any window", plistOf(entries("width", "<integer>8193</integer>"))},
        {"far off any desktop", plistOf(entries("x", "<integer>2000000</integer>"))},
        {"a fullscreen that is a number", plistOf(entries("fullscreen", "<integer>1</integer>"))},
        {"too large to be one", plistOf(kGood + "<key>pad</key><string>" + std::string(5000, 'a') + "</string>")},
    };
    felt::testing::TempDir dir;
    const std::string path = WindowGeometryFile::path(dir.path());
    EXPECT_EQ(WindowGeometryFile::read(path), std::nullopt) << "no file";
    for (const Case& c : cases) {
        writeText(path, c.text);
        EXPECT_EQ(WindowGeometryFile::read(path), std::nullopt) << c.name;
    }
    // The last case's file must go first: create_directory throws when a file already has that
    // name.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_EQ(WindowGeometryFile::read(path), std::nullopt) << "a directory";
}

TEST(WindowPlacement, AWindowOpensWhereItWasWhenThatIsStillOnADisplay) {
    using Area = SdlView::Area;
    // Areas are x, y, width and height; the second screen begins where the first ends, at x 1920.
    const std::vector<Area> twoScreens = {{0, 0, 1920, 1050}, {1920, 0, 1280, 1000}};
    struct Case {
        const char* name;
        WindowGeometry wanted;
        std::vector<Area> displays;
        WindowGeometry placed;
    };
    // Centring on the first display gives x = (1920 - 600) / 2 = 660 and y = (1050 - 900) / 2 =
    // 75. At y -880 a window 900 high shows only its lowest 20 rows, which does not count as being
    // on the display. The flags come through unchanged in each row.
    const Case cases[] = {
        {"kept as it was", {100, 50, 700, 900, false, false}, twoScreens, {100, 50, 700, 900, false, false}},
        {"on the second display", {2000, 10, 600, 900, true, false}, twoScreens, {2000, 10, 600, 900, true, false}},
        {"its display is gone: centred on the first",
         {2000, 10, 600, 900, false, false},
         {{0, 0, 1920, 1050}},
         {660, 75, 600, 900, false, false}},
        {"only its bottom shows: centred", {100, -880, 600, 900, false, false}, twoScreens,
         {660, 75, 600, 900, false, false}},
        {"larger than its display: made to fit", {0, 0, 3000, 2000, false, true}, twoScreens,
         {0, 0, 1920, 1050, false, true}},
        {"smaller than the least: the least", {10, 10, 100, 100, false, false}, twoScreens,
         {10, 10, SdlView::kMinWidth, SdlView::kMinHeight, false, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(SdlView::placeOnDisplays(c.wanted, c.displays), c.placed) << c.name;
}
