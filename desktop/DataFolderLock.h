// One game per data folder: the launcher takes an exclusive lock (flock) on the data folder itself and
// holds it until the process ends, so a second game started on the same folder cannot deal over the
// first one's saved game or lose its counters. The kernel lets go of the lock however the process
// ends (SIGKILL too). The folder is opened read-only, so a read-only folder is locked as well; the
// descriptor is close-on-exec, so programs the game starts (zenity, xdg-open) never hold it.
#pragma once

#include <string>

namespace desktop {

class DataFolderLock final {
public:
    enum class Result {
        HELD,         // this process holds the folder now, for the rest of its life
        BUSY,         // another process holds it
        UNAVAILABLE,  // the folder cannot be opened or locked (missing, a file system without locks)
    };

    DataFolderLock() = delete;

    // Locks `dir`, without waiting. UNAVAILABLE is no reason to stop: the game then plays unlocked.
    static Result acquire(const std::string& dir);
    // What the launcher says for BUSY, naming the folder.
    static std::string busyMessage(const std::string& dir);
};

}  // namespace desktop
