// The launcher's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "felt/base/Geometry.h"

namespace desktop {

struct LaunchOptions {
    bool headless = false;   // no window: software renderer, manual 1/60 s clock
    int frames = -1;         // run this many frames, then quit (-1: until the game ends)
    std::string screenshot;  // PNG of the last frame, 640 x 960
    std::string dataDir;     // writable directory instead of $XDG_DATA_HOME/tavolin8
    std::string assetsDir;   // assets root instead of the built or installed one
    std::string language;    // "ja" or "en"; empty: the device language
    bool verbose = false;
    std::string script;      // automation script ("-" = standard input)
    std::string deal;        // deal file for the first game
    std::string dealCode;    // deal code of the first game (checked: a bad one is refused)
    bool daily = false;      // the first game is today's deal of the day
    std::string record;      // write the received input as a replayable script
    std::optional<std::string> pickFile;      // the photo chooser answers this file at once
    std::optional<felt::Color3B> pickColour;  // the colour chooser answers this colour at once
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    LaunchOptions options;
    std::string error;  // empty when the command line is valid
};

ParsedOptions parseLaunchOptions(const std::vector<std::string>& args);
std::string usageText();

// Why `root` plainly holds no game assets (no such directory, or neither a fonts/ nor a cards/
// folder in it), or "" when it may: a partly damaged assets tree still starts the game, which shows
// stand-ins for what it cannot load.
std::string assetsRootProblem(const std::string& root);
// The one line the launcher writes before it refuses to start without assets.
std::string noAssetsMessage(const std::string& root, const std::string& problem);

}  // namespace desktop
