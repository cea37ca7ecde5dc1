/*
 * Turns the command line into a LaunchOptions value in one pass from left to right, and supplies
 * the launcher's usage and missing-assets texts. Each argument is split into a name and an
 * optional inline value, then matched against a chain of branches that store into the result or
 * stop at the first error. Conflicts between options are checked only after the loop, so the order
 * of the flags does not matter. A separate check looks at the assets folder on disk, and its
 * answer is meant to be worked into the missing-assets message.
 */
#include "LaunchOptions.h"

#include <charconv>
#include <filesystem>

#include "desktop/automation/TerminalText.h"
#include "store/DealCode.h"

namespace desktop {

namespace {

using automation::printable;
using automation::inQuotes;

// Accepts a whole non-negative decimal number and leaves `out` untouched on failure. from_chars
// skips no blanks and takes no plus sign, so " 5" and "+5" fail.
bool parseCount(const std::string& text, int& out) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing `end` with the end of the text refuses trailing characters: "12x" parses as 12 but
    // stops at the x. An empty text or a number too large for int comes back as an error code.
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return false;
    out = value;
    return true;
}

// "R,G,B", each 0-255.
std::optional<felt::Color3B> parseColour(const std::string& text) {
    int channels[3];
    const char* at = text.data();
    const char* end = text.data() + text.size();
    // For "255,0,16" the first pass reads 255 and steps over the comma, the second reads 0 and
    // steps over the next, and the third reads 16 and expects no comma.
    for (int i = 0; i < 3; ++i) {
        auto [next, ec] = std::from_chars(at, end, channels[i]);
        if (ec != std::errc() || channels[i] < 0 || channels[i] > 255) return std::nullopt;
        at = next;
        if (i < 2) {
            if (at == end || *at != ',') return std::nullopt;
            ++at;
        }
    }
    // Anything left after the third channel refuses the text, such as a fourth number in "1,2,3,4"
    // or a trailing blank.
    if (at != end) return std::nullopt;
    // The range check above makes these narrowing casts lossless.
    return felt::Color3B(static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
                         static_cast<std::uint8_t>(channels[2]));
}

}  // namespace

ParsedOptions parseLaunchOptions(const std::vector<std::string>& args) {
    ParsedOptions result;
    LaunchOptions& o = result.options;
    // The message echoes what was typed: shown so that no escape sequence in it reaches the terminal.
    auto fail = [&](const std::string& message) {
        // The result is returned with the options stored so far still in it, so a caller must look
        // at `error` before using them.
        result.error = printable(message);
        return result;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Flags that take a value accept both "--flag VALUE" and "--flag=VALUE".
        std::string name = arg;
        std::string value;
        bool hasInlineValue = false;
        // Only the first '=' splits, so "--script=a=b" gives the name "--script" and the value
        // "a=b". Arguments without the two dashes are never split.
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasInlineValue = true;
        }
        // Moves `i` past the argument it consumes, so the loop does not read the value as an
        // option. That argument is taken as it stands, even if it starts with a dash, which is
        // what lets "--script -" work.
        auto takeValue = [&]() -> bool {
            if (hasInlineValue) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        // Refuses an empty value as well as a missing one, so "--data-dir=" is an error. The
        // checks after the loop rely on this: an empty string there means the option was not
        // given.
        auto needsValue = [&](std::string& field) -> bool {
            if (!takeValue() || value.empty()) return false;
            field = value;
            return true;
        };

        // A switch with an inline value, such as "--headless=1", matches none of these branches
        // and ends up as an unknown option.
        if (name == "--headless" && !hasInlineValue) {
            o.headless = true;
        } else if (name == "--daily" && !hasInlineValue) {
            o.daily = true;
        } else if (name == "--verbose" && !hasInlineValue) {
            o.verbose = true;
        } else if ((name == "--help" || name == "-h") && !hasInlineValue) {
            o.help = true;
        } else if (name == "--version" && !hasInlineValue) {
            o.version = true;
        } else if (name == "--frames") {
            if (!takeValue()) return fail("--frames needs a number of frames");
            // Zero is accepted; a negative count is not, so the -1 that means no limit can only
            // come from the default.
            if (!parseCount(value, o.frames)) return fail("--frames: not a number of frames: " + inQuotes(value));
        } else if (name == "--lang") {
            if (!takeValue()) return fail("--lang needs ja or en");
            if (value != "ja" && value != "en") return fail("--lang: expected ja or en, not " + inQuotes(value));
            o.language = value;
        } else if (name == "--screenshot") {
            if (!needsValue(o.screenshot)) return fail("--screenshot needs a file name");
        } else if (name == "--data-dir") {
            if (!needsValue(o.dataDir)) return fail("--data-dir needs a directory");
        } else if (name == "--assets") {
            if (!needsValue(o.assetsDir)) return fail("--assets needs a directory");
        } else if (name == "--script") {
            if (!needsValue(o.script)) return fail("--script needs a file name (or - for standard input)");
        } else if (name == "--deal") {
            if (!needsValue(o.deal)) return fail("--deal needs a deal file");
        } else if (name == "--deal-code") {
            if (!needsValue(o.dealCode)) return fail("--deal-code needs a deal code");
            // Decoded here only to refuse a bad code before the game starts; the options keep the
            // text, not the decoded deal.
            const DealCode::Decoded decoded = DealCode::decode(o.dealCode);
            if (decoded.error != DealCode::Error::NONE)
                return fail("--deal-code: " + inQuotes(o.dealCode, 60) + " is not a deal code: " + DealCode::describe(decoded));
        } else if (name == "--record") {
            if (!needsValue(o.record)) return fail("--record needs a file name");
        } else if (name == "--pick-file") {
            // The field is an optional, so the value goes through a local string and the field
            // stays unset unless a file was really named.
            std::string file;
            if (!needsValue(file)) return fail("--pick-file needs an image file");
            o.pickFile = file;
        } else if (name == "--pick-colour") {
            if (!takeValue()) return fail("--pick-colour needs a colour R,G,B");
            o.pickColour = parseColour(value);
            if (!o.pickColour) return fail("--pick-colour: expected R,G,B of 0-255, not " + inQuotes(value));
        } else {
            // Quotes the whole argument rather than `name`, so an inline value shows up in the
            // message too.
            return fail("unknown option " + inQuotes(arg) + " (see --help)");
        }
    }
    if (!o.deal.empty() && !o.dealCode.empty()) return fail("--deal and --deal-code both name the first deal");
    // The check above has already ruled out both being set, so an empty `deal` here means that the
    // deal code is the one in conflict.
    if (o.daily && (!o.deal.empty() || !o.dealCode.empty()))
        return fail(std::string("--daily and ") + (o.deal.empty() ? "--deal-code" : "--deal") + " both name the first deal");
    return result;
}

std::string assetsRootProblem(const std::string& root) {
    namespace fs = std::filesystem;
    // With an error_code, is_directory answers false instead of throwing, so a path that cannot be
    // examined counts as a missing folder.
    std::error_code ec;
    if (root.empty() || !fs::is_directory(root, ec)) return "no such directory";
    // One of the two folders is enough; the problem is reported only when both are absent.
    if (!fs::is_directory(fs::path(root) / "fonts", ec) && !fs::is_directory(fs::path(root) / "cards", ec))
        return "it has neither a fonts nor a cards folder";
    return "";
}

std::string noAssetsMessage(const std::string& root, const std::string& problem) {
    // Only `root` is filtered for the terminal; `problem` goes in unchanged, which suits the fixed
    // phrases assetsRootProblem returns.
    return "tavolin8: no game assets in " + printable(root) + " (" + problem +
           "); building the project writes them to build/assets, or name their folder with --assets DIR";
}

// Written by hand apart from the parser, so a change to an option's name or value there needs the
// same change here.
std::string usageText() {
    return "Usage: tavolin8 [OPTIONS]\n"
           "Pyramid solitaire: remove Kings and pairs of open cards that add up to 13.\n"
           "\n"
           "  --headless          run without a window (software renderer, 1/60 s per frame)\n"
           "  --frames N          run N frames, then quit\n"
           "  --screenshot FILE   save the last frame as a 640 x 960 PNG\n"
           "  --data-dir DIR      keep settings, saved game and best times in DIR\n"
           "                      (default: $XDG_DATA_HOME/tavolin8 or ~/.local/share/tavolin8)\n"
           "  --assets DIR        read the game's images, sounds and fonts from DIR\n"
           "  --lang ja|en        texts in Japanese or English (default: the system language)\n"
           "  --script FILE       run an automation script (- reads standard input); see docs/automation.md\n"
           "  --deal FILE         start the first game with the deal in FILE\n"
           "  --deal-code CODE    start the first game with the deal of CODE (Copy deal code in the settings)\n"
           "  --daily             start with today's deal of the day (the same for everyone on this date)\n"
           "  --record FILE       write every input as a script that replays the game\n"
           "  --pick-file FILE    the photo chooser picks FILE at once (no dialog)\n"
           "  --pick-colour R,G,B the colour chooser picks this colour at once (no dialog)\n"
           "  --verbose           write diagnostic lines to stderr\n"
           "  --help              show this text\n"
           "  --version           show the version\n";
}

}  // namespace desktop
