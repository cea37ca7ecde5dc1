// The real game (tavolin8 --headless --script) writes its files over and over and is killed with
// SIGKILL at a random instant of that loop: the saved game on going to the background, the saved game
// on the back key (then a restart), best times and counters of won games, settings, and the card back
// the composer saves as a PNG. Every time, each file on disk must be sound (the old or the new state,
// never a torn one; the saved game passes the check the game makes before it restores anything) and
// the next start must resume exactly the saved game found. Kills land anywhere in a save: while the
// temporary file is written, flushed, renamed or the directory is synced. Lanes of their own data
// directories run side by side to keep it quick; TAVOLIN8_KILL_ROUNDS scales the rounds of each lane
// (the long form: 100, 1,000 kills).
//
// Also a full disk (a small tmpfs) and a read-only data directory: the game plays, says once on
// stderr that it cannot save, and every file it had is still there, unchanged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "felt/backend/ImageFile.h"
#include "felt/io/FileService.h"
#include "felt/io/Plist.h"
#include "scene/SavedGame.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kLanesPerWorkload = 2;
constexpr int kRoundsPerLane = 20;  // 5 workloads x 2 lanes x 20 rounds: 200 kills
constexpr int kLoop = 2000;         // writes a round's script holds: far more than it gets to
constexpr int kMaxKillDelayMicros = 15000;

int roundsPerLane() {
    const char* rounds = std::getenv("TAVOLIN8_KILL_ROUNDS");
    return rounds && std::atoi(rounds) > 0 ? std::atoi(rounds) : kRoundsPerLane;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The deal of tests/data/winnable.deal as a script line, and the moves that win it.
std::string winnableDealLine() {
    std::ifstream in(WINNABLE_DEAL);
    std::string line, out = "deal";
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        for (std::string word; words >> word;) out += " " + word;
    }
    return out + "\n";
}

// One kind of write the game makes, looped: what one pass of the loop does.
struct Workload {
    const char* name;
    std::function<std::string(int pass)> pass;
    bool dealFirst;  // the first round deals the winnable deal (the others resume what was saved)
};

std::vector<Workload> workloads() {
    const std::string winLine = readAll(WINNING_SCRIPT);
    const std::string deal = winnableDealLine();
    return {
        {"background", [](int) { return std::string("tap-node draw\nidle\nbackground\nforeground\n"); }, true},
        // The back key saves and ends the game; the restart resumes it.
        {"back key", [](int) { return std::string("tap-node draw\nidle\nkey back\nrestart\nidle\n"); }, true},
        // Each win writes the best times and the counters; the next deal line starts the deal again.
        {"best times", [=](int) { return deal + winLine + "idle\n"; }, false},
        {"settings",
         [](int pass) {
             const std::string v = std::to_string(pass % 10) + ".5";
             return "set volumeKey float 0." + std::to_string(pass % 10) + "\nset speedKey float 0.1" +
                    std::to_string(pass % 10) + "\nset timeKey bool " + (pass % 2 ? "true" : "false") +
                    "\ntap-node settings\nidle\ntap-node dialog-button 3 checkbox\nidle\n"
                    "tap-node dialog-button 102 button\nidle\n";
         },
         true},
        // The composer writes the card back of the chosen colour as a PNG, then its keys.
        {"composer PNG",
         [](int pass) {
             return "host selectedColor true " + std::to_string(pass * 37 % 256) + " 90 " +
                    std::to_string(pass * 11 % 256) + "\nframes 20\n";
         },
         true},
    };
}

// The part of a saved game that tells one save of the loop from another.
struct Saved {
    std::size_t moves = 0;
    int stackIndex = 0;
    int remain = 0;
};

bool isTemporary(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.rfind('.', 0) == 0 && name.find(".tmp-") != std::string::npos;
}

// Every file the game left in `dir` is whole: property lists parse, pictures are complete PNGs, and
// the saved game passes the game's own check. Answers the saved game, when there is one.
std::optional<Saved> checkFiles(const fs::path& dir, std::vector<std::string>& problems) {
    std::optional<Saved> saved;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (isTemporary(entry.path()) || !entry.is_regular_file()) continue;
        const std::string bytes = readAll(entry.path());
        if (name.size() > 4 && name.substr(name.size() - 4) == ".png") {
            if (!bytes.starts_with("\x89PNG\r\n\x1a\n") || !felt::pngChunksReachEnd(bytes))
                problems.push_back(name + " is not a whole PNG (" + std::to_string(bytes.size()) + " bytes)");
            continue;
        }
        if (name != "cards" && name != "settings.plist" && name != "ranking") continue;
        VariantMap map;
        if (!felt::plist::parse(bytes, map)) {
            problems.push_back(name + " is torn (" + std::to_string(bytes.size()) + " bytes)");
            continue;
        }
        if (name != "cards") continue;
        std::string reason;
        if (!SavedGame::isValid(map, &reason)) {
            problems.push_back("the saved game is damaged: " + reason);
            continue;
        }
        saved = Saved{map.at("h").asValueVector().size(), map.at("d").asValueMap().at("index").asInt(),
                      map.at("d").asValueMap().at("remain").asInt()};
    }
    return saved;
}

pid_t launch(const fs::path& dir, const std::vector<std::string>& extra, const std::string& errFile = "/dev/null") {
    std::vector<std::string> args = {TAVOLIN8_EXE, "--headless", "--data-dir", dir.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Runs tavolin8 to its end; answers its exit status (-1 when it did not end normally).
int runToEnd(const fs::path& dir, const std::vector<std::string>& extra, const std::string& errFile = "/dev/null") {
    const pid_t pid = launch(dir, extra, errFile);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class Lane {
public:
    Lane(const Workload& workload, int number, std::uint32_t seed) : workload_(workload), rng_(seed) {
        std::string pattern = (fs::temp_directory_path() / "tavolin8-kill-XXXXXX").string();
        if (::mkdtemp(pattern.data())) dir_ = pattern;
        name_ = std::string(workload.name) + " lane " + std::to_string(number);
    }
    ~Lane() {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // Runs every round; answers the failures (empty when all went well) and counts the kills.
    std::vector<std::string> run(int rounds, int& kills) {
        if (dir_.empty()) return {"cannot make a data directory"};
        writeScript();
        std::optional<Saved> previous;
        for (int round = 0; round < rounds && failures_.size() < 5; ++round) {
            where_ = name_ + " round " + std::to_string(round);
            if (killRound(round == 0, previous)) ++kills;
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
        for (int i = 0; i < kLoop; ++i) script << workload_.pass(i);
    }

    static bool waitForFile(const fs::path& path, pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (fs::exists(path)) return true;
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) return false;  // it ended by itself
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    // The start resumed `expected` (the saved game found on disk) exactly.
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
        if (game["history"]["count"] != expected->moves || game["stock"]["stackIndex"] != expected->stackIndex ||
            game["stock"]["remain"] != expected->remain)
            fail("the start did not resume the saved game: " + std::to_string(expected->moves) +
                 " moves on disk, " + game["history"]["count"].dump() + " resumed");
    }

    // Answers whether the game was killed in its loop.
    bool killRound(bool first, std::optional<Saved>& previous) {
        std::error_code ec;
        fs::remove(dir_ / "resumed.json", ec);
        fs::remove(dir_ / "ready.json", ec);
        std::vector<std::string> extra = {"--script", (dir_ / "loop.txt").string()};
        if (first && workload_.dealFirst) extra.insert(extra.end(), {"--deal", WINNABLE_DEAL});
        const pid_t pid = launch(dir_, extra);
        if (pid < 0) {
            fail("cannot start the game");
            return false;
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
            fail("the game did not start its loop");
            return false;
        }
        const bool killed = WIFSIGNALED(status);
        if (!killed) fail("the loop ended before the kill");
        checkResumed(dir_ / "resumed.json", previous);
        std::vector<std::string> problems;
        const std::optional<Saved> saved = checkFiles(dir_, problems);
        for (const std::string& problem : problems) fail(problem);
        if (workload_.dealFirst && saved && previous && saved->moves < previous->moves &&
            std::string(workload_.name) == "background")
            fail("the saved game went back in time");
        previous = saved;
        return killed;
    }

    // A last, ordinary start: it resumes the last game and sweeps the temporary files that the kills
    // cut short (once they are old enough not to belong to a write still running elsewhere).
    void cleanStart(const std::optional<Saved>& expected) {
        where_ = name_ + " clean start";
        {
            std::ofstream script(dir_ / "last.txt");
            script << "idle\ndump " << (dir_ / "last.json").string() << "\n";
        }
        const auto stale = fs::file_time_type::clock::now() - std::chrono::minutes(5);
        for (const auto& entry : fs::directory_iterator(dir_))
            if (isTemporary(entry.path())) fs::last_write_time(entry.path(), stale);
        if (runToEnd(dir_, {"--script", (dir_ / "last.txt").string()}) != 0) {
            fail("the game did not start cleanly");
            return;
        }
        checkResumed(dir_ / "last.json", expected);
        for (const auto& entry : fs::directory_iterator(dir_))
            if (isTemporary(entry.path())) fail("not swept: " + entry.path().filename().string());
    }

    const Workload& workload_;
    fs::path dir_;
    std::string name_;
    std::string where_;
    std::mt19937 rng_;
    std::vector<std::string> failures_;
};

TEST(KillTest, EveryStartAfterAKillFindsEveryFileSound) {
    const std::vector<Workload> kinds = workloads();
    const int rounds = roundsPerLane();
    std::vector<std::vector<std::string>> failures(kinds.size() * kLanesPerWorkload);
    std::vector<int> kills(failures.size(), 0);
    std::vector<std::thread> lanes;
    const std::uint32_t seed = std::random_device{}();
    for (std::size_t i = 0; i < failures.size(); ++i)
        lanes.emplace_back([&, i] {
            failures[i] = Lane(kinds[i / kLanesPerWorkload], static_cast<int>(i), seed + i).run(rounds, kills[i]);
        });
    for (std::thread& lane : lanes) lane.join();
    for (const auto& lane : failures)
        for (const std::string& failure : lane) ADD_FAILURE() << failure << " (seed " << seed << ")";
    int total = 0;
    for (int k : kills) total += k;
    std::printf("kill test: %d kills of %zu workloads, seed %u\n", total, kinds.size(), seed);
}

// A data directory on a small tmpfs of its own (root only), unmounted at the end.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& where) : dir_(where) {
        fs::create_directories(dir_);
        mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=512k") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    bool mounted() const { return mounted_; }
    // Fills what is left with a file of zeros.
    void fill() {
        std::ofstream filler(dir_ / ".filler", std::ios::binary);
        const std::string block(4096, '\0');
        while (filler.write(block.data(), block.size())) {
        }
    }
    bool makeReadOnly() { return ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=512k") == 0; }

private:
    fs::path dir_;
    bool mounted_ = false;
};

TEST(KillTest, AFullDiskOrAReadOnlyDirectoryLosesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const fs::path root = fs::temp_directory_path() / ("tavolin8-nospace-" + std::to_string(::getpid()));
    // The files a player has: a saved game, settings, best times, a card back made in the composer.
    const fs::path had = root / "had";
    fs::create_directories(had);
    {
        std::ofstream script(root / "make.txt");
        script << readAll(WINNING_SCRIPT) << "idle\ntap-node new\nidle\ntap-node draw\nidle\n"
               << "host selectedColor true 200 30 40\nframes 60\nset volumeKey float 0.4\nquit\n";
    }
    ASSERT_EQ(runToEnd(had, {"--deal", WINNABLE_DEAL, "--script", (root / "make.txt").string()}), 0);
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(had)) files[entry.path().filename().string()] = readAll(entry.path());
    for (const char* name : {"cards", "settings.plist", "ranking", "colored_card.png"})
        ASSERT_TRUE(files.count(name)) << name << " was not made";

    // Play there, the saved game resumed: moves, the background (a save), a setting, a new card back
    // from the composer, and the close of the window (a save). Then the next start.
    {
        std::ofstream script(root / "play.txt");
        script << "idle\ntap-node draw\nidle\nbackground\nforeground\nset speedKey float 0.2\n"
               << "host selectedColor true 1 2 3\nframes 60\ntap-node draw\nidle\nquit\n";
        std::ofstream next(root / "next.txt");
        next << "idle\ndump " << (root / "next.json").string() << "\n";
    }
    const std::size_t moves =
        felt::plist::readFile((had / "cards").string()).at("h").asValueVector().size();
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only directory" : "full disk");
        const fs::path dir = root / (readOnly ? "ro" : "full");
        SmallDisk disk(dir);
        if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
        for (const auto& [name, bytes] : files) std::ofstream(dir / name, std::ios::binary) << bytes;
        if (readOnly) {
            ASSERT_TRUE(disk.makeReadOnly());
        } else {
            disk.fill();
        }
        const fs::path err = root / "stderr.txt";
        EXPECT_EQ(runToEnd(dir, {"--script", (root / "play.txt").string()}, err.string()), 0) << readAll(err);
        const std::string said = readAll(err);
        std::size_t count = 0;
        for (std::size_t at = said.find("the game will not be saved"); at != std::string::npos;
             at = said.find("the game will not be saved", at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << said;
        for (const auto& [name, bytes] : files) {
            const std::string now = readAll(dir / name);
            EXPECT_TRUE(now == bytes) << name << " changed: " << bytes.size() << " bytes, now " << now.size();
        }
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(files.count(name) || name == ".filler") << "left behind: " << name;
        }
        // The next start resumes the game the player had.
        ASSERT_EQ(runToEnd(dir, {"--script", (root / "next.txt").string()}), 0);
        std::ifstream in(root / "next.json");
        const json next = json::parse(in);
        EXPECT_EQ(next["game"]["history"]["count"], moves);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
