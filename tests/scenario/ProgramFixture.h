// The tavolin8 program run headless from a test: a fresh directory per test for scripts, deal files,
// dumps and the game's data directory, and the program's exit status and output.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace scenariotest {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

struct Outcome {
    int status = -1;  // the exit status, -1 when the program did not exit by itself
    std::string out;
    std::string err;
};

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tavolin8-scenario-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The program's command: the tavolin8 of this build, or the one TAVOLIN8_PROGRAM names as words
    // (the web build runs these tests on "node --no-experimental-fetch .../tavolin8.js").
    static std::vector<std::string> programCommand() {
        std::vector<std::string> words;
        if (const char* program = std::getenv("TAVOLIN8_PROGRAM"); program && *program) {
            std::istringstream text(program);
            for (std::string word; text >> word;) words.push_back(word);
        }
        if (words.empty()) words.push_back(TAVOLIN8_EXE);
        return words;
    }

    // Runs tavolin8 headless in the test's directory on `args` (--data-dir is the test's own unless
    // given), with `input` on standard input.
    Outcome run(std::vector<std::string> args, const std::string& input = "",
                const std::string& data = "data") {
        args.insert(args.begin(), {"--headless", "--data-dir", (dir / data).string()});
        const fs::path in = dir / "stdin", out = dir / "stdout", err = dir / "stderr";
        writeFile(in, input);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            const int fds[] = {::open(in.c_str(), O_RDONLY),
                               ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                               ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
            for (int i = 0; i < 3; ++i) ::dup2(fds[i], i);
            std::vector<std::string> command = programCommand();
            std::vector<char*> argv;
            for (std::string& word : command) argv.push_back(word.data());
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        if (timeoutSeconds > 0) {
            // A run that should end but may hang (a write that waits for ever) is killed: status -1.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
            while (::waitpid(pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > end) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        } else {
            ::waitpid(pid, &status, 0);
        }
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
    }

    // Writes `text` to `name` in the test's directory; its path.
    fs::path file(const std::string& name, const std::string& text) {
        writeFile(dir / name, text);
        return dir / name;
    }
    nlohmann::json dump(const std::string& name) { return nlohmann::json::parse(readFile(dir / name)); }

    // Runs `script` (which ends by dumping original.json) on `deal` with --record, then the recording
    // alone in a fresh data directory, dumping replayed.json; hands back the recording.
    std::string recordAndReplay(const std::string& deal, const std::string& script) {
        const Outcome first = run({"--deal", file("deal.txt", deal).string(), "--script",
                                   file("s.txt", script).string(), "--record", (dir / "recording.txt").string()});
        EXPECT_EQ(first.status, 0) << first.err;
        const std::string recording = readFile(dir / "recording.txt");
        file("replay.txt", recording + "dump replayed.json\n");
        const Outcome second = run({"--script", (dir / "replay.txt").string()}, "", "other-data");
        EXPECT_EQ(second.status, 0) << second.err;
        return recording;
    }

    fs::path dir;
    int timeoutSeconds = 0;  // above 0: run() kills a program still running after this long
};

}  // namespace scenariotest
