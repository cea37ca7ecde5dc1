#include "felt/io/FileService.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "felt/io/AtomicFile.h"
#include "felt/io/Plist.h"

#ifndef FELT_BUILD_ASSETS_DIR
#define FELT_BUILD_ASSETS_DIR ""
#endif
#ifndef FELT_INSTALL_ASSETS_DIR
#define FELT_INSTALL_ASSETS_DIR ""
#endif

namespace felt {

namespace {

// A file moved across file systems is copied; photos are the largest files moved.
constexpr std::size_t kMaxCopyBytes = 256u << 20;

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

std::string absolute(const std::string& dir) {
    if (dir.empty() || dir.front() == '/') return dir;
    char buf[4096];
    if (!::getcwd(buf, sizeof buf)) return dir;
    return std::string(buf) + "/" + dir;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An absolute home directory: $HOME, else the password database's, else "".
std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return "";
}

// mkdir -p with mode 0700 for every directory made; answers 0 or the errno of the failure.
int makeDirectories(const std::string& dir) {
    for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos < dir.size() && dir[pos] != '/') continue;
        const std::string part = dir.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    return isDirectory(dir) ? 0 : ENOTDIR;
}

// Whether a file can be made in `dir` (permission bits say nothing for root or read-only mounts).
int probeWritable(const std::string& dir) {
    // Named like a temporary file, so that a kill right here leaves nothing that is not swept.
    const std::string probe = dir + ".probe.tmp-" + std::to_string(::getpid());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return 0;
}

// Temporary files of writes cut short by a kill ('.' + name + ".tmp-...", felt/io/AtomicFile.cpp).
// Only old ones go: a younger one may belong to a write still running in another process.
void removeStaleTemporaries(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const time_t cutoff = ::time(nullptr) - 60;
    while (const dirent* entry = ::readdir(d)) {
        const char* name = entry->d_name;
        struct stat st;
        if (name[0] != '.' || !std::strstr(name, ".tmp-")) continue;
        if (::fstatat(::dirfd(d), name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (st.st_mtime < cutoff) ::unlinkat(::dirfd(d), name, 0);
    }
    ::closedir(d);
}

// `path` for a message: control characters and bytes that are not UTF-8 are written as \xNN, so a
// file name cannot send escape sequences to the terminal.
std::string printable(const std::string& path) {
    std::string out;
    const auto hex = [&out](unsigned char c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", c);
        out += buf;
    };
    for (std::size_t i = 0; i < path.size();) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F || c == '\\') hex(c);
            else out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // A well-formed sequence of two to four bytes that is not a C1 control stays as it is.
        std::size_t len = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        bool ok = len > 0 && i + len <= path.size();
        for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(path[i + k]) & 0xC0) == 0x80;
        if (ok) {
            const auto c1 = static_cast<unsigned char>(path[i + 1]);
            if (c == 0xC2 && c1 < 0xA0) ok = false;                   // U+0080-U+009F
            if (c == 0xE0 && c1 < 0xA0) ok = false;                   // overlong
            if (c == 0xED && c1 >= 0xA0) ok = false;                  // surrogates
            if (c == 0xF0 && c1 < 0x90) ok = false;                   // overlong
            if (c == 0xF4 && c1 >= 0x90) ok = false;                  // above U+10FFFF
        }
        if (!ok) {
            hex(c);
            ++i;
            continue;
        }
        out.append(path, i, len);
        i += len;
    }
    return out;
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

}  // namespace

FileService& FileService::shared() {
    static FileService instance;
    return instance;
}

FileService::FileService() = default;

std::string FileService::defaultWritablePath() {
    // XDG: a relative XDG_DATA_HOME is invalid and ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return withSlash(xdg) + "tavolin8/";
    }
    const std::string home = homeDirectory();
    return home.empty() ? kNoWritablePath : withSlash(home) + ".local/share/tavolin8/";
}

const std::string& FileService::getWritablePath() {
    prepareWritableDirectory();
    return writablePath_;
}

void FileService::setWritablePath(const std::string& dir) {
    writablePath_ = dir.empty() ? std::string() : withSlash(absolute(dir));
    writableChecked_ = false;
    resetCannotSaveReport();
}

bool FileService::isWritable() {
    prepareWritableDirectory();
    return writable_;
}

void FileService::prepareWritableDirectory() {
    if (writableChecked_) return;
    writableChecked_ = true;
    if (writablePath_.empty()) writablePath_ = defaultWritablePath();
    if (writablePath_ == kNoWritablePath) {
        writable_ = false;
        std::fprintf(stderr, "tavolin8: no home directory (HOME is unset or relative, and the user has none in "
                             "the password database); the game will not be saved\n");
        return;
    }
    int error = makeDirectories(writablePath_.substr(0, writablePath_.size() - 1));
    if (error == 0) error = probeWritable(writablePath_);
    writable_ = error == 0;
    if (writable_) removeStaleTemporaries(writablePath_);
    if (!writable_) reportCannotSave(writablePath_, error);
}

bool FileService::isFileExist(const std::string& path) const {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

VariantMap FileService::readVariantMap(const std::string& path) const { return plist::readFile(path); }

bool FileService::writeVariantMap(const VariantMap& map, const std::string& path) const {
    return writeFileAtomically(path, plist::write(map));
}

bool FileService::removeFile(const std::string& path) const {
    if (::unlink(path.c_str()) != 0) return errno == ENOENT;
    syncDirectoryOf(path);  // a removed saved game must stay removed after a power loss
    return true;
}

bool FileService::renameFile(const std::string& from, const std::string& to) const {
    if (::rename(from.c_str(), to.c_str()) == 0) {
        syncDirectoryOf(to);
        const auto dirLength = [](const std::string& p) { return p.rfind('/'); };
        if (from.compare(0, dirLength(from), to, 0, dirLength(to)) != 0) syncDirectoryOf(from);
        return true;
    }
    if (errno != EXDEV) return false;
    const std::optional<std::string> bytes = readBytes(from, kMaxCopyBytes);
    if (!bytes || !writeFileAtomically(to, *bytes)) return false;
    ::unlink(from.c_str());
    syncDirectoryOf(from);
    return true;
}

std::optional<std::string> FileService::readBytes(const std::string& path, std::size_t maxBytes) {
    Content content = readContent(path, maxBytes);
    if (content.status != Content::Status::READ) return std::nullopt;
    return std::move(content.bytes);
}

FileService::Content FileService::readContent(const std::string& path, std::size_t maxBytes) {
    Content out;
    const auto fail = [&out](Content::Status status, std::string reason) {
        out.status = status;
        out.reason = std::move(reason);
        return std::move(out);
    };
    // Looked at before it is opened: opening a device can have effects, and a FIFO is not read.
    struct stat st;
    if (path.empty()) return fail(Content::Status::ABSENT, std::strerror(ENOENT));
    if (::stat(path.c_str(), &st) != 0) {
        const int error = errno;
        struct stat link;
        // Nothing there (or a file where a directory should be, below which nothing can be).
        if ((error == ENOENT || error == ENOTDIR) && ::lstat(path.c_str(), &link) != 0) {
            return fail(Content::Status::ABSENT, std::strerror(error));
        }
        if (error == ENOENT) return fail(Content::Status::UNREADABLE, "a symbolic link to nothing");
        if (error == ELOOP) return fail(Content::Status::UNREADABLE, "a loop of symbolic links");
        return fail(Content::Status::UNREADABLE, std::strerror(error));
    }
    if (!S_ISREG(st.st_mode)) return fail(Content::Status::UNREADABLE, kindOf(st.st_mode));
    const auto tooLarge = [&] {
        return fail(Content::Status::TOO_LARGE, "more than " + std::to_string(maxBytes) + " bytes");
    };
    if (static_cast<std::size_t>(st.st_size) > maxBytes) return tooLarge();

    // O_NONBLOCK: should a FIFO have taken the file's place since, opening it must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fail(Content::Status::UNREADABLE, std::strerror(errno));
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(Content::Status::UNREADABLE, std::strerror(error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(Content::Status::UNREADABLE, kindOf(st.st_mode));
    }
    if (static_cast<std::size_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return tooLarge();
    }
    // Reading one byte past the bound tells a file that grew while being read.
    const std::size_t cap = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
    std::string& bytes = out.bytes;
    bytes.resize(std::min(static_cast<std::size_t>(st.st_size) + 1, cap));
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (bytes.size() >= cap) break;
            bytes.resize(std::min(std::max<std::size_t>(bytes.size() * 2, 4096), cap));
        }
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            bytes.clear();
            return fail(Content::Status::UNREADABLE, std::strerror(error));
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (used > maxBytes) {
        bytes.clear();
        return tooLarge();
    }
    bytes.resize(used);
    out.status = Content::Status::READ;
    return out;
}

FileService::StoreFile FileService::loadStoreFile(const std::string& path, std::size_t maxBytes, const char* holds,
                                                  const Understand& understand) {
    StoreFile out;
    Content content = readContent(path, maxBytes);
    switch (content.status) {
        case Content::Status::ABSENT: return out;
        case Content::Status::READ:
            if (understand(content.bytes, out.values)) return out;
            content.reason = "damaged";
            break;
        case Content::Status::TOO_LARGE: content.reason = "too large: " + content.reason; break;
        case Content::Status::UNREADABLE:
            out.writable = false;
            std::fprintf(stderr, "tavolin8: cannot read %s (%s); it is left as it is, and the %s of this run "
                                 "are not saved\n",
                         printable(path).c_str(), content.reason.c_str(), holds);
            return out;
    }
    // Damaged or too large: the bytes go aside whole, under a name the store never writes.
    const std::string aside = path + ".damaged";
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        out.writable = false;
        std::fprintf(stderr, "tavolin8: %s is %s and cannot be kept as %s (%s); it is left as it is, and the %s "
                             "of this run are not saved\n",
                     printable(path).c_str(), content.reason.c_str(), printable(aside).c_str(),
                     std::strerror(errno), holds);
        return out;
    }
    syncDirectoryOf(path);
    out.rewrite = !out.values.empty();
    std::fprintf(stderr, "tavolin8: %s is %s; kept as %s, and the %s %s\n", printable(path).c_str(),
                 content.reason.c_str(), printable(aside).c_str(), holds,
                 out.rewrite ? "start from what could be read in it" : "start afresh");
    return out;
}

// Absolute, as the writable path: files an asset names (an atlas's texture) are found beside it
// through the asset's full path, which a relative root would prefix a second time.
void FileService::setAssetsRoot(const std::string& dir) {
    assetsRoot_ = dir.empty() ? std::string() : withSlash(absolute(dir));
}

const std::string& FileService::getAssetsRoot() {
    if (assetsRoot_.empty()) {
        const char* env = std::getenv("TAVOLIN8_ASSETS");
        const std::string candidates[] = {env ? env : "", FELT_BUILD_ASSETS_DIR, FELT_INSTALL_ASSETS_DIR};
        for (const std::string& dir : candidates) {
            if (isDirectory(dir)) {
                assetsRoot_ = withSlash(absolute(dir));
                break;
            }
        }
        // None is there (assets not generated yet): the first one named, so loads fail cleanly.
        for (const std::string& dir : candidates) {
            if (assetsRoot_.empty() && !dir.empty()) assetsRoot_ = withSlash(dir);
        }
    }
    return assetsRoot_;
}

std::string FileService::fullPathForAsset(const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    return getAssetsRoot() + name;
}

}  // namespace felt
