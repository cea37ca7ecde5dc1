#include "desktop/automation/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace automation {

std::FILE* openOutput(const std::string& path, std::string& reason) {
    struct stat before {};
    const bool exists = ::stat(path.c_str(), &before) == 0;
    if (exists && S_ISSOCK(before.st_mode)) {
        reason = "it is a socket, not a file";
        return nullptr;
    }
    // O_NONBLOCK: a FIFO without a reader is refused (ENXIO) instead of waiting for one. O_TRUNC
    // empties a regular file only; a FIFO or a device ignores it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int error = errno;
        if (error == ENXIO)
            reason = "no process reads this FIFO (writing to it would wait for ever)";
        else
            reason = std::strerror(error);
        return nullptr;
    }
    // Writes wait as usual from here on: a reader that is slow to read is waited for.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "w");
    if (!file) {
        reason = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

}  // namespace automation
