/*
 * Runs a dialog program for each question and turns what it prints into a path or a colour. Both
 * choosers build an argument list, wait for the program's result in processes_ and answer nothing
 * when it could not run, ended with a non-zero status or printed nothing usable. The folder of the
 * last photo is the one thing remembered between dialogs; it is guarded by a mutex and steers
 * where the next file dialog opens.
 */
#include "desktop/host/ZenityChooser.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "felt/core/Application.h"

namespace desktop {

namespace {

bool japanese() {
    return felt::Application::getCurrentLanguage() == felt::Language::JAPANESE;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

// A channel of 0-255 written in decimal.
std::optional<std::uint8_t> channel(std::string_view text) {
    text = trim(text);
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be one number in range: "255" passes, while "300", "-1", "12.5" and an
    // empty part are refused. Reading into an int lets 300 be seen as too large instead of
    // wrapping.
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

std::optional<std::uint8_t> hexChannel(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Four digits per channel (GTK 2's "#rrrrggggbbbb") keep their high byte.
    return static_cast<std::uint8_t>(text.size() == 4 ? value >> 8 : value);
}

}  // namespace

// Asked afresh on each call, so the answer follows the display and PATH as they are now. An empty
// hasDisplay_ counts as no display, since calling it would throw.
bool ZenityChooser::available() const {
    return hasDisplay_ && hasDisplay_() && ChildProcess::findInPath(program_).has_value();
}

std::string ZenityChooser::startFolder() {
    {
        // The lock covers only the copy of lastFolder_. It is not held while the dialog is open,
        // so a long choice blocks nobody on this mutex.
        std::lock_guard<std::mutex> lock(folderMutex_);
        if (!lastFolder_.empty()) return lastFolder_;
    }
    const char* home = std::getenv("HOME");
    // Without HOME the answer is empty, and chooseImageFile then leaves out --filename.
    if (!home || !*home) return "";
    std::error_code error;
    const std::filesystem::path pictures = std::filesystem::path(home) / "Pictures";
    return (std::filesystem::is_directory(pictures, error) ? pictures : std::filesystem::path(home)).string();
}

std::optional<std::string> ZenityChooser::chooseImageFile(bool isCard) {
    const char* title = japanese()
                            ? (isCard ? "カードの裏面にする写真" : "背景にする写真")
                            : (isCard ? "Choose a photo for the card back" : "Choose a photo for the table");
    std::vector<std::string> argv{
        program_, "--file-selection", std::string("--title=") + title,
        "--file-filter=Images | *.png *.PNG *.jpg *.JPG *.jpeg *.JPEG *.gif *.GIF *.bmp "
        "*.BMP *.webp *.WEBP",
        "--file-filter=All files | *"};
    // A folder given with a trailing slash opens the chooser in it.
    if (const std::string folder = startFolder(); !folder.empty())
        argv.push_back("--filename=" + folder + "/");
    const std::optional<ProcessResult> result = processes_.run(argv);
    // zenity ends with a non-zero status when the player cancels, so a cancelled dialog and one
    // that failed to run both answer nothing and leave lastFolder_ alone.
    if (!result || result->exitCode != 0) return std::nullopt;
    // The path is the whole line: it may hold spaces.
    std::string path = result->output;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (path.empty()) return std::nullopt;
    {
        std::lock_guard<std::mutex> lock(folderMutex_);
        lastFolder_ = std::filesystem::path(path).parent_path().string();
    }
    return path;
}

std::optional<felt::Color3B> ZenityChooser::chooseColour(bool isCard, felt::Color3B start) {
    const char* title = japanese() ? (isCard ? "カードの裏面の色" : "背景の色")
                                   : (isCard ? "Colour of the card back" : "Colour of the table");
    const std::optional<ProcessResult> result = processes_.run(
        {program_, "--color-selection", std::string("--title=") + title, "--color=" + formatColour(start)});
    if (!result || result->exitCode != 0) return std::nullopt;
    return parseColour(result->output);
}

std::string ZenityChooser::formatColour(felt::Color3B colour) {
    return "rgb(" + std::to_string(colour.r) + "," + std::to_string(colour.g) + "," +
           std::to_string(colour.b) + ")";
}

std::optional<felt::Color3B> ZenityChooser::parseColour(std::string_view text) {
    text = trim(text);
    if (text.starts_with('#')) {
        text.remove_prefix(1);
        if (text.size() != 6 && text.size() != 12) return std::nullopt;
        // Two or four digits a channel: "#ff8000" gives ff, 80, 00, and "#ffff80000000" gives
        // ffff, 8000, 0000. Both come out as 255, 128, 0.
        const std::size_t digits = text.size() / 3;
        const auto r = hexChannel(text.substr(0, digits));
        const auto g = hexChannel(text.substr(digits, digits));
        const auto b = hexChannel(text.substr(2 * digits, digits));
        if (!r || !g || !b) return std::nullopt;
        return felt::Color3B{*r, *g, *b};
    }
    std::size_t open = 0;
    if (text.starts_with("rgb(")) {
        open = 4;
    } else if (text.starts_with("rgba(")) {
        open = 5;
    } else {
        return std::nullopt;
    }
    if (!text.ends_with(')')) return std::nullopt;
    // For "rgba(10,20,30,0.5)", 18 characters with open at 5, this takes the 12 characters
    // "10,20,30,0.5". The length cannot wrap below zero: the closing bracket was checked, so the
    // shortest text here is "rgb()", which gives 5 - 4 - 1 = 0.
    std::string_view inside = text.substr(open, text.size() - open - 1);
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t comma = inside.find(',');
        // Without a comma left, substr takes all the rest, so the last part is stored before the
        // loop ends. Empty parts are kept, so "rgb(1,,3)" has three parts and is refused by
        // channel.
        parts.push_back(inside.substr(0, comma));
        if (comma == std::string_view::npos) break;
        inside.remove_prefix(comma + 1);
    }
    // The alpha of "rgba" plays no part: the game's colours are opaque.
    if (parts.size() != (open == 4 ? 3u : 4u)) return std::nullopt;
    const auto r = channel(parts[0]);
    const auto g = channel(parts[1]);
    const auto b = channel(parts[2]);
    if (!r || !g || !b) return std::nullopt;
    return felt::Color3B{*r, *g, *b};
}

}  // namespace desktop
