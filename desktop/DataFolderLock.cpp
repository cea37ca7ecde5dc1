/*
 * Takes an exclusive flock on the folder's own descriptor without blocking, turns the outcome into
 * a Result, and words the message for the busy case.
 */
#include "desktop/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace desktop {

DataFolderLock::Result DataFolderLock::acquire(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Result::UNAVAILABLE;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Read before close, which may overwrite errno and so turn BUSY into UNAVAILABLE.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Result::BUSY : Result::UNAVAILABLE;
    }
    // The descriptor stays open: the lock lasts as long as the process.
    return Result::HELD;
}

std::string DataFolderLock::busyMessage(const std::string& dir) {
    // "/data//" is shown as "/data", while "/" alone stays as it is.
    std::string shown = dir;
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    return "the game is already running on the data folder " + shown;
}

}  // namespace desktop
