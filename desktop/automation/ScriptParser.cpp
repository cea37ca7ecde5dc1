/*
 * Turns script text into a list of ScriptCommand values, one line at a time. ScriptParser::parse
 * cuts the text at newlines, tokenize splits a line into tokens, and a CommandBuilder looks the
 * first token up in its table and lets the matching method check the arguments and store them. The
 * builder's methods report by string: an empty one means success, other text is the reason, which
 * parse wraps with the script's name and line before it stops. Numbers, names, operators and JSON
 * pointers are checked here so that the runner can use the fields as they are.
 */
#include "desktop/automation/ScriptParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "desktop/automation/DealFile.h"
#include "desktop/automation/TerminalText.h"
#include "felt/event/KeyCode.h"
#include "felt/io/FileService.h"

namespace automation {

namespace {

using nlohmann::json;

// Scripts are small texts; a larger file is almost certainly not a script.
constexpr std::size_t kMaxScriptBytes = 16 * 1024 * 1024;
// Frames an idle may wait when the script gives no MAX; the runner fails the command when they are
// used up and the wait is still not over.
constexpr int kDefaultIdleFrames = 600;
// Moves made by a drag or drag-card without FRAMES, one move per frame.
constexpr int kDefaultDragFrames = 10;
// The deepest nesting of arrays and objects an expected value may have. The dump nests a few levels;
// a value nested many thousands deep would overflow the stack of the functions that write and
// compare values, which call themselves for each level.
constexpr std::size_t kMaxValueDepth = 100;

// One word of a line. The offsets count bytes and include the quotes, so the argument can be cut
// from the line exactly as written, which expect needs to tell "12" from 12.
struct Token {
    std::string text;       // unquoted
    std::size_t begin = 0;  // offset in the line
    std::size_t end = 0;
};

// The result of tokenize. raw points into the script text without owning it, so a Line may be used
// only while that text lives. When error is set, the tokens are incomplete and raw is still empty.
struct Line {
    std::vector<Token> tokens;
    std::string_view raw;  // the line without its comment, trailing blanks removed
    std::string error;
};

// A carriage return counts as blank, so a script with CRLF line ends reads like one with plain
// newlines. The newline itself is absent because parse has already cut the text there.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Splits a line into tokens. A token starting with `#` starts the comment; a token in double quotes
// may hold blanks and `#`, with the escapes of a JSON string.
Line tokenize(std::string_view text) {
    Line line;
    std::size_t i = 0;
    // End of the last token so far. Blanks and a comment behind it do not move it, so raw stops at
    // the last argument.
    std::size_t contentEnd = 0;
    while (i < text.size()) {
        if (isBlank(text[i])) {
            ++i;
            continue;
        }
        // Tested only where a token may start: in a#b the # belongs to the word, while after a
        // blank it opens the comment.
        if (text[i] == '#') break;
        Token token;
        token.begin = i;
        if (text[i] == '"') {
            // Looks for the closing quote and steps over a backslash together with the character
            // behind it, so an escaped quote does not end the argument. A backslash as the last
            // byte moves one step only, which keeps j from passing the end.
            std::size_t j = i + 1;
            while (j < text.size() && text[j] != '"') j += (text[j] == '\\' && j + 1 < text.size()) ? 2 : 1;
            if (j >= text.size()) {
                line.error = "a quoted argument has no closing \"";
                return line;
            }
            // The quotes are parsed along with the text, so the JSON library decodes the escapes;
            // with exceptions off, a bad text comes back as discarded. JSON allows no raw control
            // characters in a string, so a tab between quotes has to be written as an escape.
            const json parsed = json::parse(text.substr(i, j + 1 - i), nullptr, false);
            if (parsed.is_discarded() || !parsed.is_string()) {
                line.error = "bad escape in the quoted argument " + inQuotes(text.substr(i, j + 1 - i));
                return line;
            }
            token.text = parsed.get<std::string>();
            // The argument ends at its closing quote even without a blank behind it: "a"b gives
            // the two tokens a and b.
            i = j + 1;
        } else {
            while (i < text.size() && !isBlank(text[i])) ++i;
            token.text = std::string(text.substr(token.begin, i - token.begin));
        }
        token.end = i;
        contentEnd = i;
        line.tokens.push_back(std::move(token));
    }
    // Leading blanks stay in raw, so the token offsets remain valid in it.
    line.raw = text.substr(0, contentEnd);
    return line;
}

// The deepest nesting of brackets and braces in `text` outside JSON strings. Counts without
// recursion, whatever the text.
std::size_t nesting(std::string_view text) {
    // For [{"a":"]"}] the depth goes to 1, then 2, and back to 0; the bracket inside the string is
    // passed over and the result is 2.
    std::size_t depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character behind a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The test of depth above keeps a stray closing bracket from wrapping the unsigned
            // count.
            --depth;
        }
    }
    return deepest;
}

// The whole text has to be one decimal int: 12 and -5 pass, while +5, 12x, an empty text and a
// number too large for int give nullopt.
std::optional<int> toInt(const std::string& text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The whole text has to be one number, as in toInt. from_chars also reads inf and nan, which
// isfinite turns away; 1e99 is too large for a float and fails in from_chars itself.
std::optional<float> toFloat(const std::string& text) {
    float value = 0;
    const char* begin = text.data();
    if (!text.empty() && text[0] == '+') ++begin;  // from_chars refuses a leading '+'
    auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Case matters, so True is refused. ScriptRunner::setValue repeats the two spellings of true and
// has to agree with this list.
std::optional<bool> toBool(const std::string& text) {
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return std::nullopt;
}

// Builds one command from the tokens of its line; answers a reason when the line is wrong.
class CommandBuilder {
public:
    // Keeps references only, so the Line and the command have to outlive the builder; parse uses
    // it as a temporary within one line.
    CommandBuilder(const Line& line, ScriptCommand& command)
        : line_(line), tokens_(line.tokens), cmd_(command) {}

    // Needs at least one token, which parse ensures by skipping blank lines. usage_ and kind are
    // set before the handler is called, since arity quotes the first and file() reads the second.
    std::string build() {
        const std::string& name = tokens_[0].text;
        const auto it = handlers().find(name);
        if (it == handlers().end()) return "unknown command " + inQuotes(name) + " (see docs/automation.md)";
        usage_ = it->second.usage;
        cmd_.kind = it->second.kind;
        const std::string reason = (this->*(it->second.build))();
        return reason.empty() ? reason : name + ": " + reason;
    }

private:
    using Build = std::string (CommandBuilder::*)();
    // One row of the table. Commands with the same arguments share a method, as down, move and up
    // share touch.
    struct Handler {
        CommandKind kind;
        const char* usage;
        Build build;
    };

    // Built on the first call and kept for later ones. A new command needs a row here, a
    // CommandKind and a case in ScriptRunner::execute.
    static const std::map<std::string, Handler>& handlers() {
        static const std::map<std::string, Handler> table = {
            {"frames", {CommandKind::FRAMES, "frames N", &CommandBuilder::frames}},
            {"idle", {CommandKind::IDLE, "idle [MAX] | idle workers [MAX]", &CommandBuilder::idle}},
            {"down", {CommandKind::DOWN, "down X Y [ID]", &CommandBuilder::touch}},
            {"move", {CommandKind::MOVE, "move X Y [ID]", &CommandBuilder::touch}},
            {"up", {CommandKind::UP, "up X Y [ID]", &CommandBuilder::touch}},
            {"cancel", {CommandKind::CANCEL, "cancel [X Y [ID]]", &CommandBuilder::cancel}},
            {"tap", {CommandKind::TAP, "tap X Y", &CommandBuilder::tap}},
            {"drag", {CommandKind::DRAG, "drag X1 Y1 X2 Y2 [FRAMES]", &CommandBuilder::drag}},
            {"tap-card", {CommandKind::TAP_CARD, "tap-card CARD", &CommandBuilder::tapCard}},
            {"drag-card",
             {CommandKind::DRAG_CARD, "drag-card CARD ONTO [FRAMES]", &CommandBuilder::dragCard}},
            {"tap-node",
             {CommandKind::TAP_NODE, "tap-node NAME | tap-node dialog-button TAG [TYPE]",
              &CommandBuilder::tapNode}},
            {"key", {CommandKind::KEY, "key NAME", &CommandBuilder::key}},
            {"key-down", {CommandKind::KEY_DOWN, "key-down NAME", &CommandBuilder::key}},
            {"key-up", {CommandKind::KEY_UP, "key-up NAME", &CommandBuilder::key}},
            {"key-repeat", {CommandKind::KEY_REPEAT, "key-repeat NAME", &CommandBuilder::key}},
            {"wheel", {CommandKind::WHEEL, "wheel X Y STEPS [ACROSS]", &CommandBuilder::wheel}},
            {"background", {CommandKind::BACKGROUND, "background", &CommandBuilder::bare}},
            {"foreground", {CommandKind::FOREGROUND, "foreground", &CommandBuilder::bare}},
            {"quit", {CommandKind::QUIT, "quit", &CommandBuilder::bare}},
            {"restart", {CommandKind::RESTART, "restart", &CommandBuilder::bare}},
            {"host", {CommandKind::HOST, "host ANSWER ARGS...", &CommandBuilder::host}},
            {"set", {CommandKind::SET, "set KEY bool|int|float|string VALUE", &CommandBuilder::set}},
            {"screenshot", {CommandKind::SCREENSHOT, "screenshot FILE", &CommandBuilder::file}},
            {"dump", {CommandKind::DUMP, "dump FILE | dump -", &CommandBuilder::file}},
            {"expect", {CommandKind::EXPECT, "expect PATH OP VALUE", &CommandBuilder::expect}},
            {"deal", {CommandKind::DEAL, "deal CARD ... (52 cards)", &CommandBuilder::deal}},
            {"play-hint", {CommandKind::PLAY_HINT, "play-hint", &CommandBuilder::bare}},
        };
        return table;
    }

    // Token 0 is the command's own name and is not counted.
    std::size_t args() const { return tokens_.size() - 1; }
    // Makes no range check: callers compare args() or call arity first.
    const std::string& arg(std::size_t i) const { return tokens_[i + 1].text; }

    // Both limits are included. The message quotes usage_ as it stands at this moment, which is
    // why host narrows it before calling.
    std::string arity(std::size_t least, std::size_t most) const {
        if (args() < least) return "missing argument (usage: " + std::string(usage_) + ")";
        if (args() > most) return "too many arguments (usage: " + std::string(usage_) + ")";
        return {};
    }

    // Writes out only on success. With minimum 1 the argument 0 is refused as not being "a whole
    // number of at least 1".
    std::string count(std::size_t i, int minimum, const char* what, int& out) const {
        const std::optional<int> value = toInt(arg(i));
        if (!value || *value < minimum)
            return "not a number of " + std::string(what) + ": " + inQuotes(arg(i)) + " (a whole number" +
                   (minimum > 0 ? " of at least " + std::to_string(minimum) : std::string(" of 0 or more")) +
                   ")";
        out = *value;
        return {};
    }

    // Appends to point, so the order of calls fixes the layout the runner reads; drag gives {x1,
    // y1, x2, y2}.
    std::string coordinates(std::size_t from, std::size_t n) {
        for (std::size_t i = from; i < from + n; ++i) {
            const std::optional<float> value = toFloat(arg(i));
            if (!value) return "not a number: " + inQuotes(arg(i)) + " (coordinates are design points)";
            cmd_.point.push_back(*value);
        }
        return {};
    }

    // Appends, so for drag-card cards[0] is the dragged card and cards[1] the one it goes onto.
    std::string card(std::size_t i) {
        const std::optional<Card> value = DealFile::cardFromName(arg(i));
        if (!value) return "bad card name " + inQuotes(arg(i)) + " (c01 ... c13, d01 ..., h01 ..., s01 ... s13)";
        cmd_.cards.push_back(*value);
        return {};
    }

    // Zero is allowed; the runner then goes straight on to the next command.
    std::string frames() {
        if (auto e = arity(1, 1); !e.empty()) return e;
        return count(0, 0, "frames", cmd_.count);
    }

    // The word in name tells the runner which wait is meant: "idle workers 50" stores workers and
    // 50, "idle 50" an empty name and 50. The default goes in first and is replaced when MAX is
    // given.
    std::string idle() {
        cmd_.count = kDefaultIdleFrames;
        if (args() >= 1 && arg(0) == "workers") {
            cmd_.name = arg(0);
            if (auto e = arity(1, 2); !e.empty()) return e;
            return args() == 2 ? count(1, 0, "frames", cmd_.count) : std::string();
        }
        if (auto e = arity(0, 1); !e.empty()) return e;
        return args() == 1 ? count(0, 0, "frames", cmd_.count) : std::string();
    }

    // Without ID, count keeps its initial 0, the touch id that the runner's own taps and drags use
    // as well.
    std::string touch() {
        if (auto e = arity(2, 3); !e.empty()) return e;
        if (auto e = coordinates(0, 2); !e.empty()) return e;
        return args() == 3 ? touchId(2) : std::string();
    }

    // Sets no lower bound, so a negative id passes.
    std::string touchId(std::size_t i) {
        const std::optional<int> value = toInt(arg(i));
        if (!value) return "not a touch id: " + inQuotes(arg(i)) + " (a whole number)";
        cmd_.count = *value;
        return {};
    }

    // A single argument is refused first because arity(0, 3) would let it through and leave x
    // without y. An id can therefore come only with a point.
    std::string cancel() {
        if (args() == 1) return "a cancel takes a point X Y or nothing (usage: " + std::string(usage_) + ")";
        if (auto e = arity(0, 3); !e.empty()) return e;
        if (args() >= 2)
            if (auto e = coordinates(0, 2); !e.empty()) return e;
        return args() == 3 ? touchId(2) : std::string();
    }

    std::string tap() {
        if (auto e = arity(2, 2); !e.empty()) return e;
        return coordinates(0, 2);
    }

    // FRAMES has to be at least 1, so there is at least one move between press and release.
    std::string drag() {
        if (auto e = arity(4, 5); !e.empty()) return e;
        if (auto e = coordinates(0, 4); !e.empty()) return e;
        cmd_.count = kDefaultDragFrames;
        return args() == 5 ? count(4, 1, "frames", cmd_.count) : std::string();
    }

    // The runner reads point[3] whichever form was written, so a missing ACROSS is stored as 0:
    // "wheel 100 200 3" gives {100, 200, 3, 0}.
    std::string wheel() {
        if (auto e = arity(3, 4); !e.empty()) return e;
        if (auto e = coordinates(0, 3); !e.empty()) return e;
        if (args() == 4) return coordinates(3, 1);
        cmd_.point.push_back(0);
        return {};
    }

    std::string tapCard() {
        if (auto e = arity(1, 1); !e.empty()) return e;
        return card(0);
    }

    std::string dragCard() {
        if (auto e = arity(2, 3); !e.empty()) return e;
        if (auto e = card(0); !e.empty()) return e;
        if (auto e = card(1); !e.empty()) return e;
        if (cmd_.cards[0].isSame(cmd_.cards[1])) return "a card cannot be dragged onto itself";
        cmd_.count = kDefaultDragFrames;
        return args() == 3 ? count(2, 1, "frames", cmd_.count) : std::string();
    }

    // For a dialog-button the tag goes to count and the optional type to value. Without arguments,
    // arity(1, 1) is called just for its message.
    std::string tapNode() {
        if (args() == 0) return arity(1, 1);
        cmd_.name = arg(0);
        if (cmd_.name == "dialog-button") {
            if (auto e = arity(2, 3); !e.empty()) return e;
            const std::optional<int> tag = toInt(arg(1));
            if (!tag) return "not a tag: " + inQuotes(arg(1)) + " (a whole number)";
            cmd_.count = *tag;
            if (args() == 3) {
                cmd_.value = arg(2);
                static const char* const types[] = {"button", "checkbox", "slider", "item", "row"};
                if (std::find(std::begin(types), std::end(types), cmd_.value) == std::end(types))
                    return "unknown control type " + inQuotes(cmd_.value) + " (button, checkbox, slider, item, row)";
            }
            return {};
        }
        if (auto e = arity(1, 1); !e.empty()) return e;
        static const char* const names[] = {"undo", "hint", "new", "settings", "themes", "draw", "pause"};
        for (const char* known : names)
            if (cmd_.name == known) return {};
        return "unknown control " + inQuotes(cmd_.name) +
               " (undo, hint, new, settings, themes, draw, pause, or dialog-button TAG)";
    }

    // Only the name is stored; the runner looks the code up again, and thanks to this check it
    // does not meet UNKNOWN.
    std::string key() {
        if (auto e = arity(1, 1); !e.empty()) return e;
        cmd_.name = arg(0);
        if (felt::keyCodeFromName(cmd_.name.c_str()) == felt::KeyCode::UNKNOWN)
            return "unknown key " + inQuotes(cmd_.name) + " (back, escape, enter, space, a ... z, 0 ... 9, f1 ... f12, ...)";
        return {};
    }

    std::string bare() { return arity(0, 0); }

    // Appends 1 or 0 to ints, in the order in which deliverHostAnswer reads them.
    std::string boolArg(std::size_t i) {
        const std::optional<bool> value = toBool(arg(i));
        if (!value) return "not a boolean: " + inQuotes(arg(i)) + " (true, false, 1 or 0)";
        cmd_.ints.push_back(*value ? 1 : 0);
        return {};
    }

    // arg(0) is the answer's name, so the limits given to arity count it too: selectedColor has 5
    // arguments, the name, IS_CARD and three channels. "host selectedColor true 10 20 30" stores
    // ints {1, 10, 20, 30}.
    std::string host() {
        if (args() == 0)
            return "missing argument (usage: host selectedColor IS_CARD R G B | host pickGalleryEnd "
                   "IS_CARD | host pickGalleryError FLAG OOM | host adsDismiss)";
        cmd_.name = arg(0);
        if (cmd_.name == "selectedColor") {
            usage_ = "host selectedColor IS_CARD R G B";
            if (auto e = arity(5, 5); !e.empty()) return e;
            if (auto e = boolArg(1); !e.empty()) return e;
            for (std::size_t i = 2; i < 5; ++i) {
                // The host sends Java shorts; the game keeps their low 8 bits.
                const std::optional<int> value = toInt(arg(i));
                if (!value || *value < -32768 || *value > 32767)
                    return "not a colour channel: " + inQuotes(arg(i)) + " (a whole number that fits a Java short)";
                cmd_.ints.push_back(*value);
            }
            return {};
        }
        if (cmd_.name == "pickGalleryEnd") {
            usage_ = "host pickGalleryEnd IS_CARD";
            if (auto e = arity(2, 2); !e.empty()) return e;
            return boolArg(1);
        }
        if (cmd_.name == "pickGalleryError") {
            usage_ = "host pickGalleryError FLAG OOM";
            if (auto e = arity(3, 3); !e.empty()) return e;
            if (auto e = boolArg(1); !e.empty()) return e;
            return boolArg(2);
        }
        if (cmd_.name == "adsDismiss") {
            usage_ = "host adsDismiss";
            return arity(1, 1);
        }
        return "unknown host answer " + inQuotes(cmd_.name) +
               " (selectedColor, pickGalleryEnd, pickGalleryError, adsDismiss)";
    }

    // The value is checked against its type but kept as text; setValue converts it when the
    // command runs. A string takes any text, also an empty one written as two quotes.
    std::string set() {
        if (auto e = arity(3, 3); !e.empty()) return e;
        cmd_.name = arg(0);
        const std::string& type = arg(1);
        cmd_.value = arg(2);
        if (type == "bool") {
            cmd_.setType = SetType::BOOL;
            if (!toBool(cmd_.value)) return "not a boolean: " + inQuotes(cmd_.value) + " (true, false, 1 or 0)";
        } else if (type == "int") {
            cmd_.setType = SetType::INT;
            if (!toInt(cmd_.value)) return "not an integer: " + inQuotes(cmd_.value);
        } else if (type == "float") {
            cmd_.setType = SetType::FLOAT;
            if (!toFloat(cmd_.value)) return "not a number: " + inQuotes(cmd_.value);
        } else if (type == "string") {
            cmd_.setType = SetType::STRING;
        } else {
            return "unknown type " + inQuotes(type) + " (bool, int, float or string)";
        }
        return {};
    }

    // Serves screenshot and dump; the kind that build has set tells them apart, because only a
    // dump may go to standard output. An empty name can come only from a pair of quotes.
    std::string file() {
        if (auto e = arity(1, 1); !e.empty()) return e;
        cmd_.name = arg(0);
        if (cmd_.name.empty()) return "the file name is empty";
        if (cmd_.kind == CommandKind::SCREENSHOT && cmd_.name == "-") return "a screenshot needs a file name";
        return {};
    }

    // Sets no upper limit on the arguments, because VALUE is the rest of the line and may hold
    // blanks.
    std::string expect() {
        if (args() < 3) return arity(3, 3);
        cmd_.name = arg(0);
        try {
            // Built only to test the syntax: the constructor throws on a bad pointer, such as a/b
            // without the leading slash.
            json::json_pointer pointer(cmd_.name);
        } catch (const json::exception&) {
            return "bad JSON pointer " + inQuotes(cmd_.name) + " (RFC 6901: empty, or /key/index/...)";
        }
        static const std::map<std::string, ExpectOp> ops = {{"==", ExpectOp::EQ},
                                                            {"!=", ExpectOp::NE},
                                                            {"<", ExpectOp::LT},
                                                            {"<=", ExpectOp::LE},
                                                            {">", ExpectOp::GT},
                                                            {">=", ExpectOp::GE},
                                                            {"contains", ExpectOp::CONTAINS}};
        const auto op = ops.find(arg(1));
        if (op == ops.end()) return "unknown operator " + inQuotes(arg(1)) + " (==, !=, <, <=, >, >=, contains)";
        cmd_.op = op->second;
        // The value is the rest of the line: JSON when it reads as JSON, otherwise a plain string.
        std::string_view rest = line_.raw.substr(tokens_[3].begin);
        // Checked without building the value (the check and the count do not recurse); a text that
        // is no JSON is a plain string however many brackets it holds.
        if (nesting(rest) > kMaxValueDepth && json::accept(rest))
            return "the value nests arrays or objects deeper than " + std::to_string(kMaxValueDepth) + " levels";
        // rest still has its quotes, so 12 is read as a number and "12" as a string, while the
        // bare words new game are no JSON and become a string.
        const json parsed = json::parse(rest, nullptr, false);
        try {
            // Either way value ends up as JSON text, which ScriptRunner::expect parses without a
            // check of its own.
            cmd_.value = parsed.is_discarded() ? json(std::string(rest)).dump() : parsed.dump();
        } catch (const json::exception&) {
            return "the value is not UTF-8 text";  // JSON cannot hold it
        }
        return {};
    }

    // The names are joined with blanks into one text, and DealFile alone judges whether they make
    // a deal; arity is not called.
    std::string deal() {
        std::string names;
        for (std::size_t i = 0; i < args(); ++i) names += arg(i) + " ";
        DealFile::Result result = DealFile::parse(names);
        if (!result.error.empty()) {
            // The names are on this one line: drop the parser's own line number.
            std::string reason = result.error;
            if (result.errorLine > 0) reason = reason.substr(reason.find(": ") + 2);
            return reason;
        }
        cmd_.cards = std::move(result.cards);
        return {};
    }

    const Line& line_;
    const std::vector<Token>& tokens_;
    ScriptCommand& cmd_;
    const char* usage_ = "";
};

}  // namespace

std::string ScriptParser::displayName(const std::string& path) {
    return path == "-" ? "<stdin>" : path;
}

// Returns at the first problem with an empty command list, so a caller does not get half a script.
// The commands own their strings, so the text need not outlive the call. An empty text gives an
// empty script without an error.
ParsedScript ScriptParser::parse(std::string_view text, const std::string& fileName) {
    ParsedScript script;
    auto fail = [&](int line, const std::string& reason) {
        script.commands.clear();
        script.errorLine = line;
        script.error = printable(fileName) + ":" + std::to_string(line) + ": " + printable(reason);
        return script;
    };
    int number = 0;
    int quitLine = 0;
    std::size_t start = 0;
    // The <= gives an empty text, and the empty piece after a final newline, their turn; with no
    // tokens in them they end the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view raw = text.substr(start, end - start);
        ++number;
        start = end + 1;
        if (raw.find('\0') != std::string_view::npos)
            return fail(number, "the line holds a NUL byte: not a script");

        const Line line = tokenize(raw);
        if (!line.error.empty()) return fail(number, line.error);
        // Blank and comment lines count for the line number but make no command. This test stands
        // before the one for quit, so such lines may follow a quit.
        if (line.tokens.empty()) {
            if (end == text.size()) break;
            continue;
        }
        if (quitLine > 0)
            return fail(number, "nothing runs after the quit on line " + std::to_string(quitLine) +
                                    " (restart launches the game again)");
        ScriptCommand command;
        command.line = number;
        command.text = std::string(line.raw.substr(line.tokens.front().begin));
        const std::string reason = CommandBuilder(line, command).build();
        if (!reason.empty()) return fail(number, reason);
        if (command.kind == CommandKind::QUIT) quitLine = number;
        script.commands.push_back(std::move(command));
        if (end == text.size()) break;
    }
    return script;
}

// text stays without a value when nothing could be read or the size limit is passed. That error
// names no line, and errorLine stays 0.
ParsedScript ScriptParser::parseFile(const std::string& path) {
    const std::string name = displayName(path);
    std::optional<std::string> text;
    if (path == "-") {
        // Standard input is read to its end before parsing starts, so a piped script takes effect
        // only once its writer has closed the pipe.
        std::string all{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
        if (all.size() <= kMaxScriptBytes) text = std::move(all);
    } else {
        text = felt::FileService::readBytes(path, kMaxScriptBytes);
    }
    if (!text) {
        ParsedScript script;
        script.error = printable(name) + ": cannot read the script (missing, not a regular file, or over 16 MiB)";
        return script;
    }
    return parse(*text, name);
}

}  // namespace automation
