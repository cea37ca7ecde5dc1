// The signals that ask a process to end — SIGTERM (kill, a session manager), SIGHUP (the terminal or
// the ssh session closed), SIGINT (Ctrl+C), SIGQUIT (Ctrl+\), SIGUSR1, SIGALRM — end the game as
// closing its window does: the application's background hook (which saves the game in progress),
// then the director's end. The process then exits with 128 + the signal's number.
//
// How: install() blocks them in the calling thread, which must be the main thread before any other
// thread starts (every later thread inherits the block), and starts one watcher thread that takes
// them with sigwait. The watcher never touches the game: it queues the end on the game thread through
// Director::post and Application::run picks up a signal that came while no director ran. A signal
// taken outside any handler cannot strike in the middle of a write, a lock or an allocation.
//
// When the end does not come — the game thread is stuck — a further signal at least a second after
// the first, or ten seconds without an end, end the process at once (_exit, status 128 + signal).
// Programs the game starts must not inherit the block: they get an empty mask and the default
// dispositions of childDefaultSet().
#pragma once

#include <signal.h>

namespace felt {

class TerminationSignals final {
public:
    TerminationSignals() = delete;

    // Blocks the signals and starts the watcher; once per process, first thing in main. Also ignores
    // SIGPIPE: a log line to a closed pipe (the ssh session gone) must not end the game before it saved.
    static void install();
    // The signal that asked the process to end, or 0. Safe from any thread.
    static int received();
    // 128 + received() when a signal asked the end, else `code`.
    static int exitCode(int code);

    // The signals, as blocked by install().
    static sigset_t signalSet();
    // The dispositions a child process must have set back to the default before it runs: the watched
    // signals and SIGPIPE (an ignored signal stays ignored across exec).
    static sigset_t childDefaultSet();
};

}  // namespace felt
