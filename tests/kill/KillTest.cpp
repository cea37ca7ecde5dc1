// The real game (tavolin8 --headless --script) draws a card and saves, over and over, and is killed
// with SIGKILL at a random instant of that loop. Every time, the saved game on disk must be sound (the
// check the game makes before it restores anything) and the next start must resume exactly that
// game. Kills land anywhere in a save: while the temporary file is written, flushed, renamed or the
// directory is synced. Lanes of their own data directories run side by side to keep it quick.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "felt/io/FileService.h"
#include "scene/SavedGame.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kLanes = 8;
constexpr int kRoundsPerLane = 25;  // 200 kills
constexpr int kLoop = 5000;         // draws and saves a round's script holds: far more than it gets to
constexpr int kMaxKillDelayMicros = 15000;

// The part of a saved game that tells one save of the loop from another.
struct Saved {
    std::size_t moves = 0;
    int stackIndex = 0;
    int remain = 0;
};

class Lane {
public:
    Lane(int number, std::uint32_t seed) : rng_(seed) {
        std::string pattern = (fs::temp_directory_path() / "tavolin8-kill-XXXXXX").string();
        if (::mkdtemp(pattern.data())) dir_ = pattern;
        name_ = "lane " + std::to_string(number);
    }
    ~Lane() {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // Runs every round; answers the failures (empty when all went well).
    std::vector<std::string> run() {
        if (dir_.empty()) return {"cannot make a data directory"};
        writeScript();
        std::optional<Saved> previous;
        for (int round = 0; round < kRoundsPerLane && failures_.size() < 5; ++round) {
            where_ = name_ + " round " + std::to_string(round);
            killRound(round == 0, previous);
        }
        cleanStart(previous);
        return failures_;
    }

private:
    void fail(const std::string& why) { failures_.push_back(where_ + ": " + why); }

    void writeScript() {
        std::ofstream script(dir_ / "loop.txt");
        // The resumed game (or the first deal, once it has landed), then a first save: from here on a
        // sound file is on disk.
        script << "idle\ndump " << (dir_ / "resumed.json").string() << "\nbackground\nforeground\n"
               << "dump " << (dir_ / "ready.json").string() << "\n";
        for (int i = 0; i < kLoop; ++i) script << "tap-node draw\nidle\nbackground\nforeground\n";
    }

    pid_t launch(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {TAVOLIN8_EXE, "--headless", "--data-dir", dir_.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    static bool waitForFile(const fs::path& path, pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (fs::exists(path)) return true;
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) return false;  // it ended by itself
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    // The saved game on disk, checked as the game checks it before restoring anything.
    std::optional<Saved> readSaved() {
        const fs::path path = dir_ / "cards";
        if (!fs::exists(path)) {
            fail("no saved game after the kill");
            return std::nullopt;
        }
        const VariantMap map = felt::FileService::shared().readVariantMap(path.string());
        std::string reason;
        if (!SavedGame::isValid(map, &reason)) {
            fail("the saved game is damaged: " + (map.empty() ? std::string("unreadable") : reason));
            return std::nullopt;
        }
        Saved saved;
        saved.moves = map.at("h").asValueVector().size();
        saved.stackIndex = map.at("d").asValueMap().at("index").asInt();
        saved.remain = map.at("d").asValueMap().at("remain").asInt();
        return saved;
    }

    // The start resumed `expected` (the last file found on disk) exactly.
    void checkResumed(const fs::path& dumpFile, const std::optional<Saved>& expected) {
        json dump;
        try {
            std::ifstream in(dumpFile);
            dump = json::parse(in);
        } catch (const std::exception& error) {
            fail(std::string("unreadable dump: ") + error.what());
            return;
        }
        const json& game = dump["game"];
        if (game.is_null() || game["moveStatus"] != "MOVE") {
            fail("the start did not reach play");
            return;
        }
        if (!expected) return;
        if (game["history"]["count"] != expected->moves ||
            game["stock"]["stackIndex"] != expected->stackIndex ||
            game["stock"]["remain"] != expected->remain)
            fail("the start did not resume the saved game: " + std::to_string(expected->moves) +
                 " moves on disk, " + game["history"]["count"].dump() + " resumed");
    }

    void killRound(bool first, std::optional<Saved>& previous) {
        std::error_code ec;
        fs::remove(dir_ / "resumed.json", ec);
        fs::remove(dir_ / "ready.json", ec);
        std::vector<std::string> extra = {"--script", (dir_ / "loop.txt").string()};
        if (first) extra.insert(extra.end(), {"--deal", WINNABLE_DEAL});
        const pid_t pid = launch(extra);
        if (pid < 0) {
            fail("cannot start the game");
            return;
        }
        const bool ready = waitForFile(dir_ / "ready.json", pid);
        if (ready) {
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int>(0, kMaxKillDelayMicros)(rng_)));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!ready) {
            fail("the game did not start its save loop");
            return;
        }
        if (!WIFSIGNALED(status)) fail("the save loop ended before the kill");
        checkResumed(dir_ / "resumed.json", previous);
        const std::optional<Saved> saved = readSaved();
        if (saved && previous && saved->moves < previous->moves) fail("the saved game went back in time");
        if (saved) previous = saved;
    }

    static bool isTemporary(const fs::path& path) {
        const std::string name = path.filename().string();
        return name.rfind('.', 0) == 0 && name.find(".tmp-") != std::string::npos;
    }

    // A last, ordinary start: it resumes the last game and sweeps the temporary files that the kills
    // cut short (once they are old enough not to belong to a write still running elsewhere).
    void cleanStart(const std::optional<Saved>& expected) {
        where_ = name_ + " clean start";
        {
            std::ofstream script(dir_ / "last.txt");
            script << "dump " << (dir_ / "last.json").string() << "\n";
        }
        const auto stale = fs::file_time_type::clock::now() - std::chrono::minutes(5);
        for (const auto& entry : fs::directory_iterator(dir_))
            if (isTemporary(entry.path())) fs::last_write_time(entry.path(), stale);
        const pid_t pid = launch({"--script", (dir_ / "last.txt").string()});
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            fail("the game did not start cleanly");
            return;
        }
        checkResumed(dir_ / "last.json", expected);
        for (const auto& entry : fs::directory_iterator(dir_))
            if (isTemporary(entry.path())) fail("not swept: " + entry.path().filename().string());
    }

    fs::path dir_;
    std::string name_;
    std::string where_;
    std::mt19937 rng_;
    std::vector<std::string> failures_;
};

TEST(KillTest, EveryStartAfterAKillFindsASoundSavedGame) {
    std::vector<std::vector<std::string>> failures(kLanes);
    std::vector<std::thread> lanes;
    const std::uint32_t seed = std::random_device{}();
    for (int i = 0; i < kLanes; ++i)
        lanes.emplace_back([&failures, i, seed] { failures[i] = Lane(i, seed + i).run(); });
    for (std::thread& lane : lanes) lane.join();
    for (const auto& lane : failures)
        for (const std::string& failure : lane) ADD_FAILURE() << failure << " (seed " << seed << ")";
}

}  // namespace
