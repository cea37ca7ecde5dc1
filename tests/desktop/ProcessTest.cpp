// The launcher as one process among others: one game per data folder, no window where nobody can see
// it, and programs the game starts begin as from a shell (no blocked signals, none of its descriptors).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "desktop/host/ChildProcess.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

fs::path freshDir(const char* name) {
    std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

// tavolin8 with `args`, its standard error into `errFile`, in the environment `env` (this process's
// when empty).
pid_t launch(std::vector<std::string> args, const fs::path& errFile, const std::vector<std::string>& env = {}) {
    args.insert(args.begin(), TAVOLIN8_BINARY);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopy = env;
    std::vector<char*> envp;
    for (std::string& entry : envCopy) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.empty() ? environ : envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status, or nothing when the process did not end by itself within `seconds` (it is killed).
std::optional<int> waitFor(pid_t pid, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::optional<int> runToEnd(const std::vector<std::string>& args, const fs::path& errFile,
                            const std::vector<std::string>& env = {}) {
    const pid_t pid = launch(args, errFile, env);
    if (pid < 0) return std::nullopt;
    return waitFor(pid, 60);
}

// A headless game on `data` that plays on until it is ended; answers it once it plays (and so holds
// its data folder), -1 when it does not get there. `moves` come first.
pid_t startAndWait(const fs::path& root, const fs::path& data, const std::string& moves = "") {
    const fs::path ready = root / "ready.json";
    fs::remove(ready);
    std::ofstream(root / "stay.txt") << "idle\n" << moves << "dump " << ready.string() << "\nframes 100000000\n";
    const pid_t pid = launch({"--headless", "--data-dir", data.string(), "--script", (root / "stay.txt").string()},
                             root / "first.txt");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pid > 0 && !fs::exists(ready)) {
        if (std::chrono::steady_clock::now() > deadline || ::waitpid(pid, nullptr, WNOHANG) == pid) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pid;
}

TEST(Process, OneGamePerDataFolder) {
    const fs::path root = freshDir("tavolin8-lock");
    ASSERT_FALSE(root.empty());
    const fs::path data = root / "data";
    const pid_t first = startAndWait(root, data);
    ASSERT_GT(first, 0) << readAll(root / "first.txt");

    // A second game on the folder (a window or headless, a script or not) says so in one line.
    const fs::path err = root / "second.txt";
    for (const std::vector<std::string>& second :
         {std::vector<std::string>{"--headless", "--frames", "5", "--data-dir", data.string()},
          std::vector<std::string>{"--headless", "--data-dir", data.string() + "/", "--script", "/dev/null"},
          std::vector<std::string>{"--frames", "5", "--data-dir", data.string()}}) {
        EXPECT_EQ(runToEnd(second, err), 1) << second[0];
        EXPECT_EQ(readAll(err), "tavolin8: the game is already running on the data folder " + data.string() + "\n");
    }
    // Another folder is another game.
    EXPECT_EQ(runToEnd({"--headless", "--frames", "5", "--data-dir", (root / "other").string()}, err), 0)
        << readAll(err);

    // However the first ends, the folder is free again.
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    EXPECT_EQ(runToEnd({"--headless", "--frames", "5", "--data-dir", data.string()}, err), 0) << readAll(err);
    fs::remove_all(root);
}

TEST(Process, AReadOnlyDataFolderIsLockedToo) {
    const fs::path root = freshDir("tavolin8-lock-ro");
    ASSERT_FALSE(root.empty());
    const fs::path data = root / "data";
    fs::create_directories(data);
    // Root writes into a folder of mode 0555: it gets a read-only file system instead.
    const bool mounted = ::geteuid() == 0 && ::mount("tmpfs", data.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    if (::geteuid() == 0 && !mounted) GTEST_SKIP() << "cannot mount a read-only tmpfs here";
    if (!mounted) fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
    const pid_t first = startAndWait(root, data);
    ASSERT_GT(first, 0) << readAll(root / "first.txt");
    const fs::path err = root / "second.txt";
    EXPECT_EQ(runToEnd({"--headless", "--frames", "1", "--data-dir", data.string()}, err), 1) << readAll(err);
    EXPECT_NE(readAll(err).find("tavolin8: the game is already running on the data folder " + data.string() + "\n"),
              std::string::npos)
        << readAll(err);
    ::kill(first, SIGTERM);
    EXPECT_EQ(waitFor(first, 30), 128 + SIGTERM);
    if (mounted) ::umount2(data.c_str(), MNT_DETACH);
    fs::permissions(data, fs::perms::owner_all);
    fs::remove_all(root);
}

TEST(Process, SignalsThatComeTogetherEndTheGameOnceWithItsSave) {
    // A session manager sends SIGTERM and SIGHUP at once; a terminal closing sends SIGHUP and the
    // shell may add SIGTERM. One end, one save, the status of the one taken first.
    const fs::path root = freshDir("tavolin8-signals");
    ASSERT_FALSE(root.empty());
    std::ofstream(root / "check.txt") << "idle\nexpect /game/history/count == 1\nquit\n";
    for (const auto& [first, second] : {std::pair{SIGTERM, SIGHUP}, std::pair{SIGHUP, SIGTERM}, std::pair{SIGINT, SIGINT}}) {
        SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
        const fs::path data = root / ("data-" + std::to_string(first) + "-" + std::to_string(second));
        const pid_t game = startAndWait(root, data, "tap-node draw\nidle\n");
        ASSERT_GT(game, 0) << readAll(root / "first.txt");
        ::kill(game, first);
        ::kill(game, second);
        const std::optional<int> status = waitFor(game, 30);
        EXPECT_TRUE(status == 128 + first || status == 128 + second) << status.value_or(-1);
        // The draw was saved on the way out; the next start resumes it.
        EXPECT_EQ(runToEnd({"--headless", "--data-dir", data.string(), "--script", (root / "check.txt").string()},
                           root / "check-err.txt"),
                  0)
            << readAll(root / "check-err.txt");
    }
    fs::remove_all(root);
}

// This process's environment without the variables that name a display or a video driver.
std::vector<std::string> environmentWithoutDisplay(const fs::path& runtimeDir) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "SDL_VIDEODRIVER" || name == "XDG_RUNTIME_DIR")
            continue;
        env.push_back(text);
    }
    // An empty runtime folder: no Wayland socket, and libwayland has nothing to complain of.
    env.push_back("XDG_RUNTIME_DIR=" + runtimeDir.string());
    env.push_back("SDL_AUDIODRIVER=dummy");
    return env;
}

TEST(Process, WithoutADisplayTheWindowIsRefused) {
    // A console with a graphics card is a display (SDL's kmsdrm driver): the game would show there.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("card", 0) == 0) GTEST_SKIP() << "this machine has a console display";
    const fs::path root = freshDir("tavolin8-nodisplay");
    ASSERT_FALSE(root.empty());
    fs::create_directories(root / "runtime");
    fs::permissions(root / "runtime", fs::perms::owner_all);
    const std::vector<std::string> env = environmentWithoutDisplay(root / "runtime");
    const fs::path err = root / "err.txt";
    // The window (a script's too) refuses at once; it used to run unseen on the offscreen driver.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--data-dir", (root / "data").string()},
          std::vector<std::string>{"--data-dir", (root / "data").string(), "--script", "/dev/null"}}) {
        EXPECT_EQ(runToEnd(args, err, env), 1);
        EXPECT_EQ(readAll(err), "tavolin8: no display; use --headless\n");
    }
    EXPECT_FALSE(fs::exists(root / "data" / "settings.plist")) << "the refused start wrote its data folder";
    // Headless needs no display; a driver that shows nothing is taken when it is asked for.
    EXPECT_EQ(runToEnd({"--headless", "--frames", "3", "--data-dir", (root / "data").string()}, err, env), 0)
        << readAll(err);
    std::vector<std::string> offscreen = env;
    offscreen.push_back("SDL_VIDEODRIVER=offscreen");
    EXPECT_EQ(runToEnd({"--frames", "3", "--data-dir", (root / "data").string()}, err, offscreen), 0) << readAll(err);
    fs::remove_all(root);
}

TEST(Process, ProgramsTheGameStartsBeginClean) {
    // As the launcher leaves this thread: termination signals blocked, SIGPIPE ignored, and a
    // descriptor open that is not close-on-exec.
    sigset_t blocked, before;
    sigemptyset(&blocked);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM}) sigaddset(&blocked, sig);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
    const auto oldPipe = ::signal(SIGPIPE, SIG_IGN);
    const int held = ::open("/", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 3);

    desktop::ChildProcess process;
    const auto status = process.run({"grep", "-E", "^Sig(Blk|Ign):", "/proc/self/status"});
    const std::string fd = "/proc/self/fd/" + std::to_string(held);
    const auto inherited = process.run({"sh", "-c", "if [ -e " + fd + " ]; then echo held; else echo free; fi"});
    ::close(held);
    ::signal(SIGPIPE, oldPipe);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);

    ASSERT_TRUE(status);
    std::istringstream lines(status->output);
    std::string blk, ign;
    std::getline(lines, blk);
    std::getline(lines, ign);
    EXPECT_EQ(blk, "SigBlk:\t0000000000000000");
    // SIGPIPE is signal 13: bit 12 of the mask.
    ASSERT_EQ(ign.rfind("SigIgn:\t", 0), 0u) << ign;
    EXPECT_EQ(std::stoull(ign.substr(8), nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u) << ign;
    ASSERT_TRUE(inherited);
    EXPECT_EQ(inherited->output, "free\n");
}

}  // namespace
