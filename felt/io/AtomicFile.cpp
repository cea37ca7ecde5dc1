/*
 * Replaces a file by writing a hidden sibling and renaming it over the target. The write goes
 * through in a fixed order: unique name, bytes, fsync, close, rename, directory sync; a failure up
 * to the rename removes the sibling. The one state shared between calls is the name counter and
 * the flag that limits the failure message to one until it is reset.
 */
#include "felt/io/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace felt {

namespace {

// "save" gives ".", "/save" gives "/" and "/a/save" gives "/a"; without the second case a file in
// the root would yield an empty name.
std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A name no other writer uses: the process id tells processes apart, the counter calls within one,
// and the clock a process that reuses the id of one killed mid-write (O_EXCL catches the rest).
std::string temporaryName(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const auto slash = path.rfind('/');
    // Keeps the trailing slash, so "a/save" becomes "a/.save.tmp-..." beside its target: rename
    // cannot cross file systems.
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp-%d-%u-%llx", static_cast<int>(getpid()),
                  counter.fetch_add(1), static_cast<unsigned long long>(ticks) & 0xFFFFFF);
    return dir + "." + base + suffix;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // May take fewer bytes than offered; the loop then sends the rest.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::string unreplaceableReason(const std::string& path) {
    struct stat status {};
    // lstat looks at a link itself, where stat would follow it and report its target.
    if (path.empty() || ::lstat(path.c_str(), &status) != 0) return {};
    switch (status.st_mode & S_IFMT) {
        case S_IFREG:
            return {};
        case S_IFLNK:
            return "a symbolic link";
        case S_IFDIR:
            return "a directory";
        case S_IFIFO:
            return "a FIFO";
        case S_IFSOCK:
            return "a socket";
        case S_IFCHR:
        case S_IFBLK:
            return "a device";
        default:
            return "not a regular file";
    }
}

bool syncDirectoryOf(const std::string& path) {
    const int fd = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int rc = ::fsync(fd);
    // Some file systems cannot sync a directory; the rename is then as durable as they make it.
    if (rc != 0 && (errno == EINVAL || errno == ENOTSUP)) rc = 0;
    ::close(fd);
    return rc == 0;
}

namespace {
std::atomic<bool> cannotSaveReported{false};
}  // namespace

void resetCannotSaveReport() {
    cannotSaveReported = false;
}

void reportCannotSave(const std::string& path, int error) {
    // The exchange sets and tests in one step, so of several threads failing together one prints.
    if (cannotSaveReported.exchange(true)) return;
    std::fprintf(stderr, "tavolin8: cannot write to %s: %s; the game will not be saved\n", path.c_str(),
                 std::strerror(error));
}

bool writeFileAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty() || path.back() == '/') return false;
    std::string temp;
    int fd = -1;
    // Tries again only when the name is taken; each round draws a new counter value.
    for (unsigned attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = temporaryName(path);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) {
            reportCannotSave(path, errno);
            return false;
        }
    }
    if (fd < 0) return false;

    // Synced before the rename, or a power loss could leave the new name on incomplete data.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved now because close may overwrite errno.
    int error = ok ? 0 : errno;
    // close stands left of && so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;  // not retried on EINTR: on Linux the descriptor is gone either way
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        // Zero here means close or rename failed; errno is read before unlink can change it.
        if (error == 0) error = errno;
        ::unlink(temp.c_str());
        reportCannotSave(path, error);
        return false;
    }
    // False from here means the new content is in place but its rename may not survive a power
    // loss.
    return syncDirectoryOf(path);
}

}  // namespace felt
