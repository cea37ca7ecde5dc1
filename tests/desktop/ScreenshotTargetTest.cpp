// The launcher's --screenshot and the script's screenshot on every kind of thing a path can name: a
// regular file or a new name takes the picture (status 0); a symbolic link, a FIFO, a directory or a
// device is left exactly as it was and the run ends with status 1 and a line saying why. Neither
// speaks of the saved game.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "felt/backend/ImageFile.h"
#include "felt/backend/Screenshot.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status;
    std::string errors;
};

Outcome run(const std::string& dir, const std::string& arguments) {
    const std::string command = std::string(TAVOLIN8_BINARY) + " --headless --data-dir " + dir + "/data " +
                                arguments + " >/dev/null 2>" + dir + "/stderr.txt";
    const int status = std::system(command.c_str());
    std::stringstream errors;
    errors << std::ifstream(dir + "/stderr.txt").rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, errors.str()};
}

// Kind, node, device number and size, and a link's target: enough to see that nothing changed.
std::string nodeOf(const std::string& path) {
    struct stat s {};
    if (::lstat(path.c_str(), &s) != 0) return "nothing";
    std::string node = std::to_string(s.st_mode & S_IFMT) + ":" + std::to_string(s.st_ino) + ":" +
                       std::to_string(s.st_rdev) + ":" + std::to_string(s.st_size);
    std::error_code ec;
    if (S_ISLNK(s.st_mode)) node += "->" + fs::read_symlink(path, ec).string();
    return node;
}

TEST(ScreenshotTarget, OnlyARegularFileOrANewNameTakesTheScreenshot) {
    const std::string dir = (fs::temp_directory_path() / "tavolin8-screenshot-target").string();
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir + "/old.png") << "an older picture";
    std::ofstream(dir + "/kept.txt") << "what the link points at";
    fs::create_symlink("kept.txt", dir + "/link.png");
    ASSERT_EQ(::mkfifo((dir + "/fifo.png").c_str(), 0644), 0);
    fs::create_directories(dir + "/folder.png");

    const struct {
        std::string path;
        bool script;            // the script's screenshot command, else --screenshot
        const char* refusedAs;  // nullptr: written
    } cases[] = {
        {dir + "/new.png", false, nullptr},
        {dir + "/old.png", false, nullptr},
        {dir + "/link.png", false, "a symbolic link"},
        {dir + "/fifo.png", false, "a FIFO"},
        {dir + "/folder.png", false, "a directory"},
        {"/dev/null", false, "a device"},  // harmless to look at, and never written: checked first
        {dir + "/new-by-script.png", true, nullptr},
        {dir + "/fifo.png", true, "a FIFO"},
        {"/dev/null", true, "a device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + (c.script ? " (script)" : ""));
        // The game refuses the same paths as the library this test links: a path it would replace
        // is never handed to it (a root run could otherwise replace /dev/null).
        ASSERT_EQ(felt::screenshotTargetProblem(c.path).empty(), c.refusedAs == nullptr);
        const std::string before = nodeOf(c.path);
        std::string arguments = "--frames 2 --screenshot " + c.path;
        if (c.script) {
            std::ofstream(dir + "/play.script") << "idle\nscreenshot " << c.path << "\nquit\n";
            arguments = "--script " + dir + "/play.script";
        }
        const Outcome outcome = run(dir, arguments);
        EXPECT_EQ(outcome.errors.find("will not be saved"), std::string::npos) << outcome.errors;
        if (!c.refusedAs) {
            EXPECT_EQ(outcome.status, 0) << outcome.errors;
            const auto image = felt::loadImageFile(c.path);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->width, 640);
            continue;
        }
        EXPECT_EQ(outcome.status, 1) << outcome.errors;
        const std::string why = c.path + " is " + c.refusedAs + ": a screenshot replaces only a regular file";
        EXPECT_NE(outcome.errors.find(c.script ? dir + "/play.script:2: screenshot: " + why : "felt: " + why),
                  std::string::npos)
            << outcome.errors;
        EXPECT_EQ(nodeOf(c.path), before) << "left as it was";
    }
    std::stringstream kept;
    kept << std::ifstream(dir + "/kept.txt").rdbuf();
    EXPECT_EQ(kept.str(), "what the link points at");
    fs::remove_all(dir);
}

}  // namespace
