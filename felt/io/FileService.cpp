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

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return "";
}

std::string defaultWritablePath() {
    // XDG: a relative XDG_DATA_HOME is invalid and ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return withSlash(xdg) + "tavolin8/";
    }
    return withSlash(homeDirectory()) + ".local/share/tavolin8/";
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

}  // namespace

FileService& FileService::shared() {
    static FileService instance;
    return instance;
}

FileService::FileService() = default;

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
    // O_NONBLOCK: opening a FIFO must not wait for a writer; regular files ignore the flag.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    // Reading one byte past the bound tells a file that grew while being read.
    const std::size_t cap = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
    std::string bytes;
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
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (used > maxBytes) return std::nullopt;
    bytes.resize(used);
    return bytes;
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
