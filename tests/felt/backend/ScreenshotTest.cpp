// Where a screenshot may go: it is written beside its path and renamed over it, so it may take the
// place of a regular file or make a new one, and nothing else. A device, a FIFO, a socket, a
// directory or a symbolic link at the path stays exactly as it was, the screenshot is refused with a
// line of its own, and the saved game's one warning ("the game will not be saved") is not used up.
#include "felt/backend/Screenshot.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "felt/backend/ImageFile.h"
#include "felt/io/AtomicFile.h"
#include "felt/io/FileService.h"
#include "felt/io/TempDir.h"

namespace felt {
namespace {

using felt::testing::TempDir;

// What lstat says of `path`: its kind, node and device, and a link's target, to show it untouched.
std::string nodeOf(const std::string& path) {
    struct stat s {};
    if (::lstat(path.c_str(), &s) != 0) return "nothing";
    std::string node = std::to_string(s.st_mode & S_IFMT) + ":" + std::to_string(s.st_ino) + ":" +
                       std::to_string(s.st_rdev) + ":" + std::to_string(s.st_size);
    if (S_ISLNK(s.st_mode)) {
        char target[256] = {};
        node += "->" + std::string(target, std::max<ssize_t>(0, ::readlink(path.c_str(), target, sizeof target)));
    }
    return node;
}

bool makeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, path.c_str());
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

const Image kShot(8, 4, {10, 20, 30, 128});

TEST(Screenshot, OnlyARegularFileOrANewNameTakesTheScreenshot) {
    TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir.file("old.png"), "an older picture"));
    ASSERT_TRUE(writeFileAtomically(dir.file("kept.txt"), "what the link points at"));
    ASSERT_EQ(::symlink("kept.txt", dir.file("link.png").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", dir.file("dangling.png").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.file("fifo.png").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(dir.file("folder.png").c_str(), 0755), 0);
    ASSERT_TRUE(makeSocket(dir.file("socket.png")));

    const struct {
        std::string path;
        const char* refusedAs;  // nullptr: the screenshot is written there
    } cases[] = {
        {dir.file("new.png"), nullptr},
        {dir.file("old.png"), nullptr},
        {dir.file("link.png"), "a symbolic link"},
        {dir.file("dangling.png"), "a symbolic link"},
        {dir.file("fifo.png"), "a FIFO"},
        {dir.file("folder.png"), "a directory"},
        {dir.file("socket.png"), "a socket"},
        // A real device, harmless to look at; it is never written (the refusal is checked first).
        {"/dev/null", "a device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string before = nodeOf(c.path);
        if (c.refusedAs) {
            ASSERT_EQ(unreplaceableReason(c.path), c.refusedAs);
        }
        resetCannotSaveReport();
        std::string why;
        ::testing::internal::CaptureStderr();
        const bool written = saveOpaquePng(kShot, c.path, &why);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the reason goes to the caller";
        if (!c.refusedAs) {
            EXPECT_TRUE(written) << why;
            const std::optional<Image> shot = loadImageFile(c.path);
            ASSERT_TRUE(shot);
            EXPECT_EQ(shot->pixelAt(7, 3), Color4B(10, 20, 30, 255)) << "made opaque";
            continue;
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(why, c.path + " is " + c.refusedAs +
                           ": a screenshot replaces only a regular file or makes a new one");
        EXPECT_EQ(nodeOf(c.path), before) << "left as it was";
    }
    EXPECT_EQ(FileService::readBytes(dir.file("kept.txt"), 100), "what the link points at");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"dangling.png", "fifo.png", "folder.png", "kept.txt",
                                                     "link.png", "new.png", "old.png", "socket.png"}))
        << "no temporary left behind";
}

TEST(Screenshot, AFailedScreenshotSaysSoItselfAndLeavesTheSavedGamesWarning) {
    TempDir dir;
    resetCannotSaveReport();
    const std::string shot = dir.file("no-such-folder/shot.png"), fifo = dir.file("fifo.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(saveOpaquePng(kShot, shot));
    EXPECT_FALSE(saveOpaquePng(kShot, fifo));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "felt: cannot write the screenshot " + shot + ": No such file or directory\n"
              "felt: " + fifo + " is a FIFO: a screenshot replaces only a regular file or makes a new one\n");

    // The saved game's first failure still says so.
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(writeFileAtomically(dir.file("no-such-folder/cards"), "a game"));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("the game will not be saved"), std::string::npos);
}

}  // namespace
}  // namespace felt
