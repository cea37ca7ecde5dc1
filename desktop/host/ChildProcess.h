// Runs an external program (zenity, xdg-open) from an argument list, never through a shell, and
// collects its standard output. Blocking: the host calls it on worker threads. Programs started
// through a ChildProcess can be ended from another thread with terminate() (the host does so when it
// goes away while a dialog is open). The program starts with no signal blocked and the default action
// for the signals the game handles itself; it inherits no descriptor but the three standard ones.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace desktop {

struct ProcessResult {
    int exitCode = -1;   // -1 when it did not exit normally (killed by a signal)
    std::string output;  // standard output
};

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Runs argv[0] (looked up in PATH) with the arguments and waits for it. Its standard input is
    // /dev/null and its error output is discarded. Nothing when it cannot be started.
    std::optional<ProcessResult> run(const std::vector<std::string>& argv);

    // Sends SIGTERM to every program started here that is still running; later runs fail at once.
    void terminate();

    // The full path of `program` in PATH when it is an executable file there.
    static std::optional<std::string> findInPath(const std::string& program);

private:
    std::mutex mutex_;
    std::set<pid_t> running_;
    bool terminated_ = false;
};

}  // namespace desktop
