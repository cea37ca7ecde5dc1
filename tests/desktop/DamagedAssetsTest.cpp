// The launcher run on assets a player's disk could have spoiled: a damaged assets tree still starts
// and plays (placeholders, labels without glyphs), and no assets at all is a clear error.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "felt/backend/ImageFile.h"
#include "felt/render/Image.h"
#include "support/ForgedImages.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status;  // the exit status, -1 when the process was killed by a signal (a crash)
    std::string errors;
};

Outcome run(const std::string& arguments, const std::string& dir) {
    const std::string errors = dir + "/stderr.txt";
    const std::string command = std::string(TAVOLIN8_BINARY) + " " + arguments + " >/dev/null 2>" + errors;
    const int status = std::system(command.c_str());
    std::stringstream text;
    text << std::ifstream(errors).rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

std::string freshDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("tavolin8-damaged-assets-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

void removeFonts(const std::string& assets) {
    fs::remove_all(fs::path(assets) / "fonts");
}

// Every file becomes noise of its own length (at most 16 KB), the same noise every run.
void randomiseEveryFile(const std::string& assets) {
    std::mt19937 rng(2024);
    for (const auto& entry : fs::recursive_directory_iterator(assets)) {
        if (!entry.is_regular_file()) continue;
        std::string bytes(std::min<std::uintmax_t>(entry.file_size(), 16 << 10), '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << bytes;
    }
}

// The menu icons gone: each control must stay, showing the placeholder.
void removeMenuIcons(const std::string& assets) {
    fs::remove_all(fs::path(assets) / "menu");
}

// Every PNG declares 8001 x 8000 pixels in its header, more than any image may have, the rest of its
// bytes as they were: refused before decoding, each as a missing file.
void declareTooManyPixels(const std::string& assets) {
    for (const auto& entry : fs::recursive_directory_iterator(assets)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
        std::stringstream bytes;
        bytes << std::ifstream(entry.path(), std::ios::binary).rdbuf();
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc)
            << testsupport::withDeclaredSize(bytes.str(), 8001, 8000);
    }
}

// A deal, a King taken and taken back, a draw, every menu control used, both dialogs opened and
// closed, a picture: the paths of a game that touch most of its images, fonts, atlases and sounds.
// A control whose icon cannot be read shows the placeholder and works.
const char* const kScript = R"(# the deal of tests/data/winnable.deal
deal d03 h04 c10 d09 c05 c07 s13 h01 d10 d12 c09 h09 h11 d06 s02 h05 s07 c08 d08 h06 s11 s06 s08 c13 s03 d02 c12 c01 s01 c02 h08 d05 h10 h03 s10 h07 d13 h02 s09 h12 c03 s05 d01 h13 d04 d07 s04 c11 d11 s12 c06 c04
idle
expect /game/buttons/hint != null
tap-card c13
idle
expect /game/history/count == 1
tap-node undo
idle
expect /game/history/count == 0
tap-card c13
idle
tap-node draw
idle
expect /game/history/count == 2
tap-node settings
idle
expect /game/dialogs/0/kind == "settings"
key back
idle
tap-node themes
idle
expect /game/dialogs/0/kind == "themes"
key back
idle
tap-node new
idle
expect /game/dialogs/0/kind == "message"
key back
idle
expect /game/dialogs == []
screenshot SHOT
quit
)";

TEST(DamagedAssets, ADamagedAssetsTreeStillStartsAndPlays) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> spoil;
        const char* reason;  // said of each spoiled file
    } cases[] = {
        {"fonts-removed", removeFonts, ": no such file"},
        {"random-bytes", randomiseEveryFile, ": not a PNG or JPEG image"},
        {"menu-icons-removed", removeMenuIcons, "/menu/themes.png: no such file"},
        {"image-bombs", declareTooManyPixels, ": 8001 x 8000 pixels, more than 64000000"},
    };
    for (const auto& c : cases) {
        const std::string dir = freshDir(c.name);
        const std::string assets = dir + "/assets";
        fs::copy(TAVOLIN8_ASSETS_DIR, assets, fs::copy_options::recursive);
        c.spoil(assets);
        const std::string shot = dir + "/shot.png";
        std::string script = kScript;
        script.replace(script.find("SHOT"), 4, shot);
        std::ofstream(dir + "/play.script") << script;

        const Outcome outcome = run(
            "--headless --assets " + assets + " --data-dir " + dir + "/data --script " + dir + "/play.script",
            dir);
        EXPECT_EQ(outcome.status, 0) << c.name << "\n" << outcome.errors;
        EXPECT_NE(outcome.errors.find("felt: cannot load " + assets + "/"), std::string::npos)
            << c.name << ": the damage is reported\n"
            << outcome.errors;
        EXPECT_NE(outcome.errors.find(c.reason), std::string::npos) << c.name << "\n" << outcome.errors;
        const auto image = felt::loadImageFile(shot);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->width, 640) << c.name;
        EXPECT_EQ(image->height, 960) << c.name;
        fs::remove_all(dir);
    }
}

TEST(DamagedAssets, NoAssetsAtAllIsAClearErrorNotACrash) {
    const std::string dir = freshDir("none");
    fs::create_directories(dir + "/empty");
    for (const std::string& assets : {std::string("/nonexistent"), dir + "/empty"}) {
        const Outcome outcome =
            run("--headless --frames 10 --assets " + assets + " --data-dir " + dir + "/data", dir);
        EXPECT_EQ(outcome.status, 1) << assets << "\n" << outcome.errors;
        EXPECT_EQ(outcome.errors.rfind("tavolin8: no game assets in " + assets, 0), 0u) << outcome.errors;
        EXPECT_NE(outcome.errors.find("build/assets"), std::string::npos) << "says where they come from";
        EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1) << outcome.errors;
    }
    fs::remove_all(dir);
}

}  // namespace
