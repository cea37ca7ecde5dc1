/*
 * Feeds short scripts to ScriptParser::parse and checks the ParsedScript that comes back; no
 * command is run. A parse ends in one of two ways: either error is empty and commands holds the
 * script's commands in order, or error opens with the file and line, errorLine gives that line as
 * a number and commands is empty. The tests share no state. Three of them walk a table of cases
 * and add the case's text to a failure, since the loop alone would not tell which row broke.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "desktop/automation/ScriptParser.h"

using automation::CommandKind;
using automation::ExpectOp;
using automation::ScriptParser;

namespace {

// The line counts from 1 and includes blank and comment lines: for "frames 1", a blank line, a
// comment and a bare "frames", the expected line is 4.
struct BadScript {
    const char* text;
    int line;
    const char* reason;  // a part of the message after "s.txt:LINE: "
};

TEST(ScriptParser, RefusesBadLinesWithFileLineAndReason) {
    const BadScript cases[] = {
        {"jump 3", 1, "unknown command 'jump'"},
        {"frames 1\n\n  # set-up done\nframes", 4, "frames: missing argument (usage: frames N)"},
        {"frames 1\r\nbogus\r\n", 2, "unknown command 'bogus'"},
        {"frames 1 2", 1, "frames: too many arguments"},
        {"frames -1", 1, "frames: not a number of frames: '-1'"},
        {"frames 1.5", 1, "not a number of frames: '1.5'"},
        {"idle soon", 1, "idle: not a number of frames: 'soon'"},
        {"drag 0 0 10 10 0", 1, "drag: not a number of frames: '0' (a whole number of at least 1)"},
        {"tap 10 abc", 1, "tap: not a number: 'abc'"},
        {"tap 10 inf", 1, "tap: not a number: 'inf'"},
        {"tap 10", 1, "tap: missing argument (usage: tap X Y)"},
        {"down 1 2 three", 1, "down: not a touch id: 'three'"},
        {"cancel 10", 1, "cancel: a cancel takes a point X Y or nothing"},
        {"tap-card x13", 1, "tap-card: bad card name 'x13'"},
        {"tap-card c14", 1, "bad card name 'c14'"},
        {"tap-card c00", 1, "bad card name 'c00'"},
        {"tap-card C01", 1, "bad card name 'C01'"},
        {"tap-card c1", 1, "bad card name 'c1'"},
        {"drag-card c01", 1, "drag-card: missing argument"},
        {"drag-card h05 h05", 1, "drag-card: a card cannot be dragged onto itself"},
        {"tap-node menu", 1, "tap-node: unknown control 'menu'"},
        {"tap-node dialog-button", 1, "tap-node: missing argument"},
        {"tap-node dialog-button ok", 1, "tap-node: not a tag: 'ok'"},
        {"tap-node dialog-button 1 link", 1, "tap-node: unknown control type 'link'"},
        {"key flux", 1, "key: unknown key 'flux'"},
        {"wheel 10 20", 1, "wheel: missing argument (usage: wheel X Y STEPS [ACROSS])"},
        {"wheel 10 20 down", 1, "wheel: not a number: 'down'"},
        {"wheel 10 20 1 2 3", 1, "wheel: too many arguments"},
        {"background now", 1, "background: too many arguments"},
        {"host vibrate", 1, "host: unknown host answer 'vibrate'"},
        {"host selectedColor yes 1 2 3", 1, "host: not a boolean: 'yes'"},
        {"host selectedColor true 1 2 40000", 1, "host: not a colour channel: '40000'"},
        {"host pickGalleryError true", 1, "host: missing argument (usage: host pickGalleryError FLAG OOM)"},
        {"set timeKey boolean true", 1, "set: unknown type 'boolean'"},
        {"set speedKey float fast", 1, "set: not a number: 'fast'"},
        {"set playCntKey int 1.5", 1, "set: not an integer: '1.5'"},
        {"expect /game/time === 1", 1, "expect: unknown operator '==='"},
        {"expect game == 1", 1, "expect: bad JSON pointer 'game'"},
        {"expect /a~2 == 1", 1, "expect: bad JSON pointer '/a~2'"},
        {"expect /game ==", 1, "expect: missing argument"},
        {"expect /game/time == caf\xE9", 1, "expect: the value is not UTF-8 text"},
        {"dump", 1, "dump: missing argument"},
        {"screenshot -", 1, "screenshot: a screenshot needs a file name"},
        {"screenshot \"a b", 1, "a quoted argument has no closing \""},
        {"deal c01 c02", 1, "deal: the deal names 2 cards, not 52"},
        {"quit\n# done\nframes 1", 3, "nothing runs after the quit on line 1"},
        {"idle workers soon", 1, "idle: not a number of frames: 'soon'"},
        {"idle workers 5 6", 1, "idle: too many arguments (usage: idle [MAX] | idle workers [MAX])"},
        {"idle 5 6", 1, "idle: too many arguments"},
    };
    for (const BadScript& c : cases) {
        const automation::ParsedScript script = ScriptParser::parse(c.text, "s.txt");
        // A script is refused as a whole: in the rows where a good "frames 1" comes before the bad
        // line, that command must be gone too.
        EXPECT_TRUE(script.commands.empty()) << c.text;
        EXPECT_EQ(script.errorLine, c.line) << c.text;
        const std::string prefix = "s.txt:" + std::to_string(c.line) + ": ";
        // Searching backwards from position 0 can only match at the very start, so this is a
        // "starts with" test: 0 on a match, npos otherwise.
        EXPECT_EQ(script.error.rfind(prefix, 0), 0u) << c.text << " -> " << script.error;
        EXPECT_NE(script.error.find(c.reason), std::string::npos) << c.text << " -> " << script.error;
    }
}

// The 13 lines give 11 commands, because the comment line and the blank line yield none. Arguments
// left out must come back as defaults, so the checks below cover values that do not appear in the
// script.
TEST(ScriptParser, ReadsArgumentsDefaultsAndComments) {
    const char* text =
        "# set-up\n"
        "set c_c_p_key string \"/tmp/my # back.png\"   # quoted: blanks and # kept\n"
        "\n"
        "idle\n"
        "drag 1 2.5 -3 4e1\n"
        "drag-card d13 c01 4\n"
        "cancel\n"
        "up 7 8 -1\n"
        "tap-node dialog-button 3\n"
        "host selectedColor 1 300 0 -1\n"
        "expect /game/moveStatus == MOVE # a bare word is a string\n"
        "expect /game/pyramid/uncovered contains {\"card\": \"d13\", \"x\": 4, \"y\": 6}\n"
        "expect /game/time >= 0.5\n";
    const automation::ParsedScript script = ScriptParser::parse(text, "s.txt");
    ASSERT_EQ(script.error, "");
    // This has to stop the test on a mismatch, since c[0] to c[10] are indexed below without
    // another check.
    ASSERT_EQ(script.commands.size(), 11u);
    const auto& c = script.commands;

    EXPECT_EQ(c[0].kind, CommandKind::SET);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[0].value, "/tmp/my # back.png");
    // The text keeps the quotes as written but loses the trailing comment and the blanks before
    // it, while value above holds the unquoted string.
    EXPECT_EQ(c[0].text, "set c_c_p_key string \"/tmp/my # back.png\"");

    EXPECT_EQ(c[1].kind, CommandKind::IDLE);
    // No number was given, so 600 is the default limit of an idle.
    EXPECT_EQ(c[1].count, 600);

    // Exponents are accepted: 4e1 reads as 40.
    EXPECT_EQ(c[2].point, (std::vector<float>{1, 2.5f, -3, 40}));
    EXPECT_EQ(c[2].count, 10);

    ASSERT_EQ(c[3].cards.size(), 2u);
    EXPECT_EQ(c[3].cards[0].number, 13);
    EXPECT_EQ(c[3].cards[0].type, Card::DIAMONDS);
    EXPECT_EQ(c[3].cards[1].number, 1);
    EXPECT_EQ(c[3].cards[1].type, Card::CLUBS);
    EXPECT_EQ(c[3].count, 4);

    EXPECT_EQ(c[4].kind, CommandKind::CANCEL);
    // A cancel may come without a point, and the empty vector is how that differs from a cancel at
    // 0 0.
    EXPECT_TRUE(c[4].point.empty());
    EXPECT_EQ(c[5].count, -1);  // the mouse's touch id
    EXPECT_EQ(c[6].name, "dialog-button");
    EXPECT_EQ(c[6].count, 3);
    // The flag comes first, then the three channels. A flag may be written as 1, and 300 and -1
    // pass as channels, although the refusal table above turns down 40000.
    EXPECT_EQ(c[7].ints, (std::vector<int>{1, 300, 0, -1}));

    // The value is stored as JSON text, so the bare word must have gained quotes by now; parsing a
    // plain MOVE would throw.
    EXPECT_EQ(nlohmann::json::parse(c[8].value), "MOVE");
    EXPECT_EQ(c[8].name, "/game/moveStatus");
    EXPECT_EQ(c[9].op, ExpectOp::CONTAINS);
    // Comparing parsed objects ignores the blanks and the order of the keys in the stored text.
    EXPECT_EQ(nlohmann::json::parse(c[9].value), (nlohmann::json{{"card", "d13"}, {"x", 4}, {"y", 6}}));
    EXPECT_EQ(c[10].op, ExpectOp::GE);
    EXPECT_EQ(nlohmann::json::parse(c[10].value), 0.5);
}

TEST(ScriptParser, BoundsTheNestingOfAnExpectedValue) {
    // Wraps a 1 in depth copies of the brackets: depth 2 with "[" and "]" gives "[[1]]". An
    // opening piece may hold two levels, so 101 copies of "[{"k":" nest 202 deep.
    auto nested = [](std::size_t depth, const char* open, const char* close) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) text += open;
        text += "1";
        for (std::size_t i = 0; i < depth; ++i) text += close;
        return text;
    };
    // The table keeps only pointers into this string, so it must outlive the loop below.
    const std::string deep = "deeper than 100 levels";
    const struct {
        std::string value;
        const char* refused;  // a part of the reason; null when the line parses
        bool plainString;     // read as a plain string, not as JSON
    } cases[] = {
        {nested(100, "[", "]"), nullptr, false},
        {nested(100, "{\"a\":", "}"), nullptr, false},
        {nested(101, "[", "]"), deep.c_str(), false},
        {nested(101, "[{\"k\":", "}]"), deep.c_str(), false},
        // As reported: the JSON writer called itself 100,000 deep and overflowed the stack.
        {nested(100'000, "[", "]"), deep.c_str(), false},
        {nested(100'000, "{\"a\":", "}"), deep.c_str(), false},
        // No JSON at all (never closed), or brackets inside a string: a plain string as always.
        {std::string(100'000, '['), nullptr, true},
        {"\"" + nested(500, "[", "]") + "\"", nullptr, false},
    };
    for (const auto& c : cases) {
        // Only the first 30 bytes and the size are shown, as some values run to hundreds of
        // thousands of bytes.
        const std::string shown = c.value.substr(0, 30) + "... (" + std::to_string(c.value.size()) + " bytes)";
        const automation::ParsedScript script = ScriptParser::parse("idle\nexpect /frame == " + c.value, "s.txt");
        if (c.refused) {
            EXPECT_EQ(script.errorLine, 2) << shown;
            EXPECT_EQ(script.error.rfind("s.txt:2: expect: ", 0), 0u) << shown << " -> " << script.error;
            EXPECT_NE(script.error.find(c.refused), std::string::npos) << shown << " -> " << script.error;
            EXPECT_TRUE(script.commands.empty()) << shown;
            // A refused script has no commands[1] to look at.
            continue;
        }
        ASSERT_EQ(script.error, "") << shown;
        ASSERT_EQ(script.commands.size(), 2u) << shown;
        const nlohmann::json value = nlohmann::json::parse(script.commands[1].value);
        // A plain string must come back with the very characters of the script. For the quoted row
        // both sides are parsed, which takes off its outer quotes.
        if (c.plainString)
            EXPECT_EQ(value, c.value) << shown;
        else
            EXPECT_EQ(value, nlohmann::json::parse(c.value)) << shown;
    }
}

TEST(ScriptParser, MessagesShowTheScriptsTextWithoutEscapeSequences) {
    const struct {
        std::string file;
        std::string text;
        std::string message;
    } cases[] = {
        {"s.txt", "jump\x1b[2J", "s.txt:1: unknown command 'jump?[2J' (see docs/automation.md)"},
        {"s.txt", "frames \xc2\x9b" "31m", "s.txt:1: frames: not a number of frames: '?31m'"},
        {"s.txt", "key \"\\u001b]0;owned\\u0007\"", "s.txt:1: key: unknown key '?]0;owned?'"},
        {"s\x1b[1mx.txt", "bogus", "s?[1mx.txt:1: unknown command 'bogus'"},
        {"s.txt", "tap-card " + std::string(100, 'z'), "s.txt:1: tap-card: bad card name '" + std::string(40, 'z') + "...'"},
    };
    for (const auto& c : cases) {
        const automation::ParsedScript script = ScriptParser::parse(c.text, c.file);
        // Only the start is compared, because a message may go on with a hint such as the one
        // spelled out in the first row.
        EXPECT_EQ(script.error.substr(0, c.message.size()), c.message) << c.text;
    }
}

// Both forms share one command kind, so the name is what tells them apart: "workers" for the one,
// empty for the plain idle. The default of 600 holds for both.
TEST(ScriptParser, IdleWaitsForTheWorkersAloneWhenAsked) {
    const automation::ParsedScript script = ScriptParser::parse("idle workers\nidle workers 7\nidle 3\n", "s.txt");
    ASSERT_EQ(script.error, "");
    ASSERT_EQ(script.commands.size(), 3u);
    for (const auto& command : script.commands) EXPECT_EQ(command.kind, CommandKind::IDLE);
    EXPECT_EQ(script.commands[0].name, "workers");
    EXPECT_EQ(script.commands[0].count, 600);
    EXPECT_EQ(script.commands[1].name, "workers");
    EXPECT_EQ(script.commands[1].count, 7);
    EXPECT_EQ(script.commands[2].name, "");
    EXPECT_EQ(script.commands[2].count, 3);
}

}  // namespace
