// The program facing careless or hostile input from outside: values nested too deep for the parser's
// stack, escape sequences in arguments, scripts and file names that would reach the terminal through
// the messages, and output paths where opening would wait for ever.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/automation/TerminalText.h"
#include "tests/scenario/ProgramFixture.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using scenariotest::Outcome;
using OutsideInput = scenariotest::ProgramFixture;

// Every line of `text` is as printable() shows it: no control character, no C1 control, only UTF-8.
::testing::AssertionResult safeForATerminal(const std::string& text) {
    // Splitting at line ends keeps the newlines that end messages out of the comparison; an empty
    // text passes.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (automation::printable(line) != line)
            return ::testing::AssertionFailure() << "raw control bytes in: " << automation::printable(line);
    return ::testing::AssertionSuccess();
}

// The brackets balance, 100,000 opened and 100,000 closed, so depth is the value's only fault.
// Status 2 marks a refused script; a failing `expect` gives 1 in the tables below.
TEST_F(OutsideInput, AnExpectedValueNestedTooDeepIsAMalformedScript) {
    std::string value;
    for (int i = 0; i < 100'000; ++i) value += '[';
    for (int i = 0; i < 100'000; ++i) value += ']';
    const Outcome o = run({"--script", file("s.txt", "idle\nexpect /frame == " + value + "\ndump d.json\n").string()});
    EXPECT_EQ(o.status, 2) << o.err.substr(0, 300);
    // The whole of stderr is compared, so the message must stand alone and must not echo the
    // 200,000 brackets.
    EXPECT_EQ(o.err, (dir / "s.txt").string() + ":2: expect: the value nests arrays or objects deeper than 100 levels\n");
    EXPECT_FALSE(fs::exists(dir / "d.json")) << "nothing ran";
}

TEST_F(OutsideInput, MessagesNeverCarryEscapeSequencesToTheTerminal) {
    // run() changes into `dir` before starting the program, so the rows can name this file without
    // a path. c01 is a good card, which makes the escape sequence entry 2.
    file("bad-deal.txt", "c01 \x1b[2J\n");
    const std::string noAssets = (dir / "no\x1b[2Jassets").string();
    const struct {
        std::vector<std::string> args;
        std::string script;  // on standard input
        int status;
        std::string message;
    } cases[] = {
        // The command line.
        {{"--frobnicate\x1b[2J"}, "", 2, "tavolin8: unknown option '--frobnicate?[2J' (see --help)"},
        {{"--lang", "\x1b]0;owned\x07"}, "", 2, "--lang: expected ja or en, not '?]0;owned?'"},
        {{"--frames", "\x9b" "5"}, "", 2, "--frames: not a number of frames: '?5'"},
        {{"--deal-code", "\x1b[31mcode"}, "", 2, "--deal-code: '?[31mcode' is not a deal code"},
        {{"--pick-colour", "1,2,\xc2\x9b"}, "", 2, "--pick-colour: expected R,G,B of 0-255, not '1,2,?'"},
        {{"--assets", noAssets, "--frames", "1"}, "", 1, "no game assets in " + automation::printable(noAssets)},
        {{"--deal", "gone\x1b[2J.txt", "--frames", "1"}, "", 2, "gone?[2J.txt: cannot read the deal file"},
        {{"--deal", "bad-deal.txt", "--frames", "1"}, "", 2, "bad-deal.txt:1: entry 2 '?[2J' is not a card name"},
        {{"--record", "no/such\x1b[2J/r.txt", "--frames", "1"}, "", 2, "no/such?[2J/r.txt: cannot write the recording"},
        // A script run.
        {{"--script", "gone\x1b[2J.txt"}, "", 2, "gone?[2J.txt: cannot read the script"},
        {{"--deal", "bad-deal.txt", "--script", "-"}, "idle\n", 2, "bad-deal.txt:1: entry 2 '?[2J' is not a card name"},
        {{"--record", "no/such\x1b[2J/r.txt", "--script", "-"}, "idle\n", 2,
         "no/such?[2J/r.txt: cannot write the recording"},
        {{"--script", "-"}, "frames \x1b[2J\n", 2, "<stdin>:1: frames: not a number of frames: '?[2J'"},
        {{"--script", "-"}, "idle\nexpect /game/moveStatus == \"\\u009b31m\\u001b\"\n", 1,
         "<stdin>:2: expect /game/moveStatus == \"?31m\\u001b\" failed: actual \"MOVE\""},
        {{"--script", "-"}, "idle\ndump \"no/such\\u001b[2J/d.json\"\n", 1, "<stdin>:2: dump: cannot write no/such?[2J/d.json"},
    };
    for (const auto& c : cases) {
        // The label goes through printable() too, or a failing row would itself send the sequence
        // to the terminal.
        const std::string shown = automation::printable(c.args[0] + " " + c.script);
        // `c` is a reference into the array, so the subtraction gives the row's index: the first
        // row runs in data-0. A copy of the row would break this.
        const Outcome o = run(c.args, c.script, "data-" + std::to_string(&c - cases));
        EXPECT_EQ(o.status, c.status) << shown << ": " << automation::printable(o.err);
        EXPECT_NE(o.err.find(c.message), std::string::npos) << shown << " -> " << automation::printable(o.err);
        // Covers all of stderr, including what the expected message does not mention.
        EXPECT_TRUE(safeForATerminal(o.err)) << shown;
    }
}

// The read end of a FIFO, drained on a thread while the program writes; a write end of its own keeps
// the reads waiting for data until finish().
class FifoReader {
public:
    // The order of the opens matters: a non-blocking read open returns at once without a writer,
    // and the write open then finds a reader. The other way round, the write open would block.
    explicit FifoReader(const fs::path& path) {
        readEnd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        holdEnd_ = ::open(path.c_str(), O_WRONLY);
        // Back to blocking reads: otherwise a read on the still empty FIFO would fail at once and
        // end the loop below.
        if (readEnd_ >= 0) ::fcntl(readEnd_, F_SETFL, ::fcntl(readEnd_, F_GETFL) & ~O_NONBLOCK);
        // The thread uses the members through `this`, so the object must stay where it is until
        // finish() has joined it.
        thread_ = std::thread([this] {
            char buffer[4096];
            for (ssize_t n; readEnd_ >= 0 && (n = ::read(readEnd_, buffer, sizeof buffer)) > 0;)
                data_.append(buffer, static_cast<std::size_t>(n));
        });
    }
    // Destroying a thread that is still joinable would terminate the test program.
    ~FifoReader() { finish(); }
    // Everything written, once every writer has closed.
    const std::string& finish() {
        // Closed before the join: while this write end is open the reader gets no end of file and
        // the join would not return. The read end is closed only after the join, as the thread
        // still uses it. The -1 values let a second call skip the closing.
        if (holdEnd_ >= 0) ::close(holdEnd_);
        holdEnd_ = -1;
        if (thread_.joinable()) thread_.join();
        if (readEnd_ >= 0) ::close(readEnd_);
        readEnd_ = -1;
        return data_;
    }

private:
    int readEnd_ = -1, holdEnd_ = -1;
    std::thread thread_;
    // Filled by the thread; read it only after the join in finish(). The reference finish()
    // returns lasts as long as the reader.
    std::string data_;
};

TEST_F(OutsideInput, OutputsNeverWaitForAReader) {
    // The limit applies to each run; a killed one reports status -1, which no row expects.
    timeoutSeconds = 120;  // before the fix these waited for ever
    ASSERT_EQ(::mkfifo((dir / "p.fifo").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir / "s.sock").string();
    // Strictly less, because strcpy also writes the terminating zero.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding is enough to create the socket file; nothing needs to listen on it.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_directory(dir / "folder");

    const char* const noReader = "no process reads this FIFO (writing to it would wait for ever)";
    const struct {
        std::vector<std::string> args;
        std::string script;
        int status;
        std::string message;  // empty: no message at all
    } cases[] = {
        {{"--script", "-"}, "idle\ndump p.fifo\n", 1, std::string("<stdin>:2: dump: cannot write p.fifo: ") + noReader},
        {{"--script", "-"}, "idle\ndump s.sock\n", 1, "<stdin>:2: dump: cannot write s.sock: it is a socket, not a file"},
        {{"--script", "-"}, "idle\ndump folder\n", 1, "<stdin>:2: dump: cannot write folder: Is a directory"},
        {{"--script", "-"}, "idle\ndump /dev/null\n", 0, ""},
        {{"--script", "-", "--record", "p.fifo"}, "idle\n", 2,
         std::string("p.fifo: cannot write the recording: ") + noReader},
        {{"--frames", "1", "--record", "p.fifo"}, "", 2,
         std::string("tavolin8: p.fifo: cannot write the recording: ") + noReader},
        {{"--script", "-", "--record", "s.sock"}, "idle\n", 2, "s.sock: cannot write the recording: it is a socket"},
        {{"--script", "-", "--record", "/dev/null"}, "idle\n", 0, ""},
    };
    for (const auto& c : cases) {
        const std::string shown = c.args.back() + " " + c.script;
        const Outcome o = run(c.args, c.script, "data-" + std::to_string(&c - cases));
        EXPECT_EQ(o.status, c.status) << shown << o.err;
        // An empty message would be found in any text, so these rows compare stderr itself.
        if (c.message.empty())
            EXPECT_EQ(o.err, "") << shown;
        else
            EXPECT_NE(o.err.find(c.message), std::string::npos) << shown << " -> " << o.err;
    }
    ::close(sock);

    // A FIFO that a process reads gets the dump and the recording as they are written.
    for (const bool record : {false, true}) {
        // Opened before the run, so the program finds a reader. Draining on a thread matters
        // because a FIFO holds a limited amount: a longer dump would block the program while run()
        // waits for its exit.
        FifoReader reader(dir / "p.fifo");
        const Outcome o = record ? run({"--script", "-", "--record", "p.fifo"}, "idle\ntap-node draw\nidle\n", "data-r")
                                 : run({"--script", "-"}, "idle\ndump p.fifo\n", "data-d");
        EXPECT_EQ(o.status, 0) << o.err;
        // run() has returned, so the program's write end is closed and only the reader's own is
        // left to close.
        const std::string& got = reader.finish();
        if (record) {
            // Searching backwards from position 0 matches only at the start, so this is a prefix
            // test.
            EXPECT_EQ(got.rfind("deal ", 0), 0u) << got.substr(0, 200);
            EXPECT_NE(got.find("\ndown "), std::string::npos) << got;
        } else {
            // Parsing without exceptions turns a cut-off dump into a discarded value, reported
            // below with its first 200 characters.
            const json state = json::parse(got, nullptr, false);
            ASSERT_FALSE(state.is_discarded()) << got.substr(0, 200);
            EXPECT_EQ(state["game"]["moveStatus"], "MOVE");
        }
    }
}

}  // namespace
