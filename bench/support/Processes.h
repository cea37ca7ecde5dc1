// What the benchmarks that run the whole program share: starting a child with its output discarded,
// ending it, and a private Xvfb display. Header only: each bench/<name>.cpp is a program of its own.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace benchsupport {

// Starts `args` (looked up on PATH) with the environment changed by `envChanges`, its output
// discarded; -1 when it cannot start. "NAME=value" replaces or adds NAME; a bare "NAME" removes it.
inline pid_t spawn(std::vector<std::string> args, const std::vector<std::string>& envChanges) {
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool changed = false;
        for (const auto& change : envChanges) changed = changed || nameOf(change) == nameOf(entry);
        if (!changed) env.push_back(entry);
    }
    for (const auto& change : envChanges)
        if (change.find('=') != std::string::npos) env.push_back(change);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Ends a child: SIGTERM (the game closes its window and saves), SIGKILL after 5 s.
inline void finish(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A private Xvfb of 1280 x 1024 (or `screen`, "WIDTHxHEIGHT"), ended with this object. Its display
// name (":N"), or "" when it did not start within 10 s. The game's first window is 90 % of the
// screen's height at 2:3: about 1x on 1280 x 1024, about 2x on kScreen2x.
class Xvfb {
public:
    static constexpr const char* kScreen2x = "1500x2200";

    explicit Xvfb(const std::string& screen = "1280x1024") {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        pid_ = spawn({"Xvfb", "-displayfd", fd, "-screen", "0", screen + "x24", "-nolisten", "tcp"}, {});
        close(fds[1]);
        // The server writes its display number on the pipe once it takes connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~Xvfb() { finish(pid_); }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace benchsupport
