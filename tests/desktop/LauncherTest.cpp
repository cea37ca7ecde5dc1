// The launcher run as a process, as a player or a script would.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "felt/backend/ImageFile.h"
#include "felt/render/Image.h"

namespace {

int run(const std::string& arguments) {
    const std::string command = std::string(TAVOLIN8_BINARY) + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string tempDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

TEST(Launcher, HelpVersionAndBadFlags) {
    EXPECT_EQ(run("--help"), 0);
    EXPECT_EQ(run("--version"), 0);
    EXPECT_EQ(run("--no-such-flag"), 2);
    EXPECT_EQ(run("--frames ten"), 2);
    EXPECT_EQ(run("--lang fr"), 2);
}

TEST(Launcher, AHeadlessRunDrawsTheTableWithItsTopBar) {
    const std::string dir = tempDir("tavolin8-launcher-test");
    const std::string shot = dir + "/out.png";
    ASSERT_EQ(run("--headless --frames 10 --screenshot " + shot + " --data-dir " + dir + "/data"), 0);
    const auto image = felt::loadImageFile(shot);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 640);
    ASSERT_EQ(image->height, 960);
    // The felt is green; the top bar darkens it with a black veil.
    const auto felt = image->pixelAt(600, 880 - 60);
    const auto bar = image->pixelAt(300, 10);
    EXPECT_GT(felt.g, felt.r);
    EXPECT_LT(bar.g, felt.g);
    EXPECT_GT(bar.g, 0);
}

TEST(Launcher, ARelativeAssetsFolderShowsTheCards) {
    // The card atlas names its texture beside itself; with a relative --assets the texture was looked
    // for under the folder twice and every card drew as a placeholder.
    const std::filesystem::path dir = tempDir("tavolin8-launcher-relative");
    std::filesystem::copy(TAVOLIN8_ASSETS_DIR, dir / "assets", std::filesystem::copy_options::recursive);
    const std::string shot = (dir / "out.png").string();
    const std::string command = "cd " + dir.string() + " && " + TAVOLIN8_BINARY +
                                " --headless --frames 120 --assets assets --data-dir data --screenshot out.png" +
                                " >/dev/null 2>" + (dir / "err.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto image = felt::loadImageFile(shot);
    ASSERT_TRUE(image);
    // No pixel of the pyramid (rows from y 780 down to 468 in design units, y up) is the magenta of
    // the placeholder; a card face has none.
    int magenta = 0;
    for (int y = 960 - 840; y < 960 - 420; ++y)
        for (int x = 0; x < 640; ++x) {
            const auto p = image->pixelAt(x, y);
            if (p.r > 240 && p.g < 20 && p.b > 240) ++magenta;
        }
    EXPECT_EQ(magenta, 0);
    EXPECT_EQ(std::filesystem::file_size(dir / "err.txt"), 0u);
}

TEST(Launcher, AnUnwritableDataDirectoryStillPlays) {
    EXPECT_EQ(run("--headless --frames 5 --data-dir /proc/tavolin8-cannot-exist"), 0);
}

}  // namespace
