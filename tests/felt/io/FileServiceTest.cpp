/*
 * Checks how FileService picks and prepares the writable directory, how it reads, writes, moves
 * and removes files, and how it resolves asset paths. The directory tests steer the choice through
 * environment variables or setWritablePath, then call getWritablePath and compare paths, modes and
 * messages. The reading tests set up files, pipes, directories, links and devices and expect a
 * bounded read or a stated reason. Environment, current directory and the process's stderr are
 * shared by the whole process, so the tests put them back after changing them.
 */
#include "felt/io/FileService.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "felt/base/VariantPrinter.h"
#include "felt/io/AtomicFile.h"
#include "felt/io/Plist.h"
#include "felt/io/TempDir.h"

namespace felt {
namespace {

using felt::testing::TempDir;

// Sets (or, with nullptr, unsets) an environment variable for the scope.
class ScopedEnv {
public:
    // The old value is copied before the change, because setenv and unsetenv may invalidate the
    // pointer that getenv returned. The new value may be a temporary string: setenv makes its own
    // copy.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // Guards on the same variable must end in reverse order, as nested scopes do, or an outer
    // value would be restored too early.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the guard. The callers here pass string
    // literals.
    const char* name_;
    // Empty means the variable was not set at all, which is restored differently from a variable
    // set to an empty string.
    std::optional<std::string> old_;
};

// The mask drops the file type and keeps the permission bits. If stat fails, the zeroed struct
// gives 0, which can't pass for the expected 0700.
mode_t modeOf(const std::string& path) {
    struct stat st{};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(FileService, WritableDirectoryFollowsXdgThenHomeAndIsCreatedPrivate) {
    TempDir dir;
    {
        ScopedEnv xdg("XDG_DATA_HOME", (dir.path() + "/xdg").c_str());
        FileService files;
        EXPECT_EQ(files.getWritablePath(), dir.path() + "/xdg/tavolin8/");
        EXPECT_TRUE(files.isWritable());
        EXPECT_EQ(modeOf(dir.path() + "/xdg/tavolin8"), 0700u);
        // Neither level existed before, so the parent made on the way must be private too, not
        // just the last directory.
        EXPECT_EQ(modeOf(dir.path() + "/xdg"), 0700u);
    }
    const char* unusable[] = {nullptr, "relative/data"};  // a relative XDG_DATA_HOME is ignored
    for (const char* xdgValue : unusable) {
        ScopedEnv xdg("XDG_DATA_HOME", xdgValue);
        // HOME points into the temporary directory, so the fallback doesn't create anything in the
        // real home of whoever runs the tests.
        ScopedEnv home("HOME", dir.path().c_str());
        FileService files;
        EXPECT_EQ(files.getWritablePath(), dir.path() + "/.local/share/tavolin8/");
        EXPECT_TRUE(files.isWritable());
    }

    FileService files;
    files.setWritablePath(dir.path() + "/chosen");
    EXPECT_EQ(files.getWritablePath(), dir.path() + "/chosen/");
    const std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(dir.path());
    files.setWritablePath("relative");
    // The old current directory is back before the path is asked for. The expected result below
    // therefore shows that a relative path is tied to the directory that was current when it was
    // set.
    std::filesystem::current_path(cwd);
    EXPECT_EQ(files.getWritablePath(), dir.path() + "/relative/");
    EXPECT_TRUE(files.writeVariantMap({{"a", 1}}, files.getWritablePath() + "cards"));
}

TEST(FileService, ARelativeHomeIsIgnoredAsARelativeXdgDataHome) {
    // The data must not follow the current directory: the password database's home is taken instead.
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    ASSERT_EQ(::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found), 0);
    // getpwuid_r also returns 0 when the user has no entry, leaving found null, so both must be
    // checked. A home of "/" gets no second slash: it gives "/.local/share/tavolin8/", while
    // "/home/p" gives "/home/p/.local/share/tavolin8/".
    const std::string expected = found && found->pw_dir && found->pw_dir[0] == '/'
                                     ? std::string(found->pw_dir) + (std::string(found->pw_dir) == "/" ? "" : "/") +
                                           ".local/share/tavolin8/"
                                     : FileService::kNoWritablePath;
    ScopedEnv xdg("XDG_DATA_HOME", "relative/data");
    // None of these starts with a slash. "~/x" is among them because only a shell expands the
    // tilde; here it is an ordinary relative path.
    for (const char* homeValue : {"relative/home", ".", "", "~/x"}) {
        ScopedEnv home("HOME", homeValue);
        EXPECT_EQ(FileService::defaultWritablePath(), expected) << homeValue;
    }
    TempDir dir;
    ScopedEnv home("HOME", dir.path().c_str());
    // XDG_DATA_HOME is still relative at this point, so the answer must come from HOME, which is
    // absolute again.
    EXPECT_EQ(FileService::defaultWritablePath(), dir.path() + "/.local/share/tavolin8/");
}

TEST(FileService, WithoutAHomeNothingIsReadOrWrittenAnywhere) {
    FileService files;
    files.setWritablePath(FileService::kNoWritablePath);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(files.getWritablePath(), FileService::kNoWritablePath);
    EXPECT_FALSE(files.isWritable());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no home directory"), std::string::npos) << said;
    const std::string cards = files.getWritablePath() + "cards";
    // A path below something that is no directory counts as absent, so a player without a home
    // looks like one who has not saved yet.
    EXPECT_EQ(FileService::readContent(cards, 100).status, FileService::Content::Status::ABSENT);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(files.writeVariantMap({{"a", 1}}, cards));  // also as root: /dev/null is no directory
    ::testing::internal::GetCapturedStderr();
    files.setWritablePath("");  // lets the next failure speak again
}

TEST(FileService, UnwritableDirectorySaysSoOnceAndWritesAnswerFalse) {
    TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir.file("plainfile"), "x"));
    FileService files;
    files.setWritablePath(dir.file("plainfile") + "/data");  // below a file: mkdir fails even for root

    ::testing::internal::CaptureStderr();
    const std::string path = files.getWritablePath();
    // Asked again on purpose: the exact comparison of err below fails if this call, isWritable or
    // the write repeats the message.
    files.getWritablePath();
    const bool writable = files.isWritable();
    const bool written = files.writeVariantMap({{"a", 1}}, path + "cards");
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(writable);
    EXPECT_FALSE(written);
    EXPECT_EQ(err, "tavolin8: cannot write to " + path + ": Not a directory; the game will not be saved\n");
    EXPECT_TRUE(files.readVariantMap(path + "cards").empty());
}

TEST(FileService, TemporariesLeftByAKilledWriteAreSweptWhenOld) {
    TempDir dir;
    const std::string stale = dir.file(".cards.tmp-123-0-abc");
    const std::string young = dir.file(".ranking.tmp-456-0-def");
    ASSERT_TRUE(writeFileAtomically(stale, "half"));
    ASSERT_TRUE(writeFileAtomically(young, "half"));  // maybe another process writing right now
    ASSERT_TRUE(writeFileAtomically(dir.file("cards"), "kept"));
    // The pair is access time, then modification time. The first is left as it is and the second
    // goes back 3600 seconds, so only the stale file looks an hour old.
    const timespec old[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, stale.c_str(), old, 0), 0);

    FileService files;
    files.setWritablePath(dir.path());
    files.getWritablePath();
    // The young temporary stays, because its writer may still be about to rename it. "cards" stays
    // because it is no temporary.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{".ranking.tmp-456-0-def", "cards"}));
}

TEST(FileService, VariantMapFilesAndFileOperations) {
    TempDir dir;
    FileService files;
    files.setWritablePath(dir.path());
    const std::string cards = files.getWritablePath() + "cards";
    // Holds a map inside a list as well as a plain number, so the round trip also covers nested
    // values.
    const VariantMap map{{"time", 12.5f}, {"h", VariantList{Variant(VariantMap{{"Type", 1}})}}};

    EXPECT_FALSE(files.isFileExist(cards));
    EXPECT_TRUE(files.readVariantMap(cards).empty());
    ASSERT_TRUE(files.writeVariantMap(map, cards));
    EXPECT_TRUE(files.isFileExist(cards));
    EXPECT_EQ(Variant(files.readVariantMap(cards)), Variant(map));
    EXPECT_FALSE(files.isFileExist(dir.path()));  // a directory is not a file

    const std::string moved = dir.file("moved");
    EXPECT_TRUE(files.renameFile(cards, moved));
    EXPECT_FALSE(files.isFileExist(cards));
    EXPECT_EQ(Variant(files.readVariantMap(moved)), Variant(map));
    EXPECT_FALSE(files.renameFile(cards, moved));  // the source is gone
    EXPECT_TRUE(files.removeFile(moved));
    EXPECT_FALSE(files.isFileExist(moved));
    // Removing asks for the file to be gone, so a missing file is a success. A rename with a
    // missing source is a failure, as shown above.
    EXPECT_TRUE(files.removeFile(moved));  // already gone
}

TEST(FileService, RenameCrossesFileSystems) {
    // The host's copy of a picked photo may sit on another file system than the writable directory.
    TempDir dir;
    struct stat tmp{};
    ASSERT_EQ(::stat(dir.path().c_str(), &tmp), 0);
    std::string pattern;
    for (const char* other : {"/dev/shm", "/var/tmp", "/tmp"}) {
        struct stat there{};
        // Differing device numbers are what make a plain rename fail with EXDEV. A candidate on
        // the same device would not reach the case under test.
        if (::stat(other, &there) == 0 && there.st_dev != tmp.st_dev) {
            pattern = std::string(other) + "/felt-io-XXXXXX";
            break;
        }
    }
    // mkdtemp replaces the X's inside pattern itself, so from here on pattern is the name of the
    // new directory.
    if (pattern.empty() || !::mkdtemp(pattern.data())) GTEST_SKIP() << "no second file system";
    const std::string from = pattern + "/back_s.png";
    ASSERT_TRUE(writeFileAtomically(from, "png bytes"));
    FileService files;
    EXPECT_TRUE(files.renameFile(from, dir.file("back_thum.png")));
    EXPECT_EQ(FileService::readBytes(dir.file("back_thum.png"), 100).value_or(""), "png bytes");
    // Between file systems a move is a copy followed by a delete. A source left behind would also
    // keep the rmdir below from removing the directory.
    EXPECT_FALSE(files.isFileExist(from));
    ::rmdir(pattern.c_str());
}

TEST(FileService, ReadBytesRefusesWhatItCannotBoundOrIsNoFile) {
    TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir.file("ten"), "0123456789"));
    // A file claiming 1 GB (sparse: no disk used) is refused from its size, not by reading it.
    const int fd = ::open(dir.file("huge").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 1LL << 30), 0);
    ::close(fd);
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);  // opening must not wait for a writer
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);

    // nullopt stands for a refusal, which is not the same as an empty file. The limit is
    // inclusive: ten bytes pass with maxBytes 10 and are refused with 9.
    struct Case {
        std::string path;
        std::size_t maxBytes;
        std::optional<std::string> expected;
    } cases[] = {
        {dir.file("ten"), 10, "0123456789"},
        {dir.file("ten"), 9, std::nullopt},
        {dir.file("huge"), 16u << 20, std::nullopt},
        {dir.file("fifo"), 100, std::nullopt},
        {dir.file("sub"), 100, std::nullopt},
        {dir.file("absent"), 100, std::nullopt},
        {"/dev/zero", 100, std::nullopt},  // endless, and no regular file
        {"", 100, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(FileService::readBytes(c.path, c.maxBytes), c.expected) << c.path;
    // No limit is passed here, yet the 1 GB file must still come back as an empty map.
    EXPECT_TRUE(plist::readFile(dir.file("huge")).empty());
}

TEST(FileService, ReadContentTellsWhyAFileWasNotRead) {
    using Status = FileService::Content::Status;
    TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir.file("ten"), "0123456789"));
    const int fd = ::open(dir.file("huge").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 1LL << 30), 0);  // sparse
    ::close(fd);
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(dir.file("ten").c_str(), dir.file("link").c_str()), 0);
    // Something does exist at this path, so it must not be reported as ABSENT, although opening it
    // fails with the same error as a missing file.
    ASSERT_EQ(::symlink(dir.file("gone").c_str(), dir.file("dangling").c_str()), 0);
    // The link points to itself, so resolving it never ends at a file and the system gives up with
    // ELOOP.
    ASSERT_EQ(::symlink(dir.file("loop").c_str(), dir.file("loop").c_str()), 0);
    // The reason must describe what the link leads to, a device, and not the link.
    ASSERT_EQ(::symlink("/dev/zero", dir.file("zero").c_str()), 0);

    // ABSENT covers a missing name, an empty path and a path below a plain file. A thing that
    // exists but can't be read as a file is UNREADABLE, and a regular file over the limit is
    // TOO_LARGE.
    const struct {
        std::string path;
        Status status;
        const char* reason;
    } cases[] = {
        {dir.file("ten"), Status::READ, ""},
        {dir.file("link"), Status::READ, ""},
        {dir.file("absent"), Status::ABSENT, "No such file or directory"},
        {dir.file("ten") + "/below", Status::ABSENT, "Not a directory"},
        {"", Status::ABSENT, "No such file or directory"},
        {dir.file("huge"), Status::TOO_LARGE, "more than 100 bytes"},
        {dir.file("fifo"), Status::UNREADABLE, "a FIFO"},
        {dir.file("sub"), Status::UNREADABLE, "a directory"},
        {dir.file("dangling"), Status::UNREADABLE, "a symbolic link to nothing"},
        {dir.file("loop"), Status::UNREADABLE, "a loop of symbolic links"},
        {dir.file("zero"), Status::UNREADABLE, "a device"},
        {"/dev/null", Status::UNREADABLE, "a device"},
    };
    for (const auto& c : cases) {
        const FileService::Content content = FileService::readContent(c.path, 100);
        EXPECT_EQ(content.status, c.status) << c.path;
        EXPECT_EQ(content.reason, c.reason) << c.path;
        // The bytes stay empty in each case but READ, so a caller never gets part of a refused
        // file.
        EXPECT_EQ(content.bytes, c.status == Status::READ ? "0123456789" : "") << c.path;
    }
}

TEST(FileService, AStoreFileMessageCannotSendEscapeSequences) {
    TempDir dir;
    // ESC ]0; up to the BEL byte is the sequence that sets a terminal's title. The last byte,
    // 0xE9, is not valid UTF-8 on its own.
    const std::string folder = dir.file("x\x1B]0;title\x07\xE9");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // A FIFO in place of the file makes the load fail, which brings the folder's name into a
    // message.
    ASSERT_EQ(::mkfifo((folder + "/settings.plist").c_str(), 0600), 0);
    ::testing::internal::CaptureStderr();
    // The parser accepts whatever it gets, so the refusal can only come from reading the file.
    const FileService::StoreFile file = FileService::loadStoreFile(
        folder + "/settings.plist", 100, "settings", [](std::string_view, VariantMap&) { return true; });
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(file.writable);
    // The three unprintable bytes must appear as a backslash, x and two hex digits, with the
    // printable text between them unchanged.
    EXPECT_NE(said.find("x\\x1B]0;title\\x07\\xE9/settings.plist (a FIFO)"), std::string::npos) << said;
    EXPECT_EQ(said.find('\x1B'), std::string::npos);
    EXPECT_EQ(said.find('\x07'), std::string::npos);
}

TEST(FileService, AssetsRoot) {
    TempDir dir;
    {
        ScopedEnv assets("TAVOLIN8_ASSETS", dir.path().c_str());
        FileService files;
        EXPECT_EQ(files.getAssetsRoot(), dir.path() + "/");
        // The root gains its closing slash once, so a relative asset name can simply be appended.
        EXPECT_EQ(files.fullPathForAsset("cards/Card01.plist"), dir.path() + "/cards/Card01.plist");
    }
    FileService files;
    files.setAssetsRoot("/opt/felt/assets");
    EXPECT_EQ(files.fullPathForAsset("se/clear.ogg"), "/opt/felt/assets/se/clear.ogg");
    // An absolute path must pass through unchanged, so one call serves both bundled assets and a
    // photo the player picked.
    EXPECT_EQ(files.fullPathForAsset("/home/p/photo.png"), "/home/p/photo.png");
}

}  // namespace
}  // namespace felt
