// The launcher's entry points into automation: running a script (--script), and the fixed deal
// (--deal) and recording (--record) of a game a person plays. docs/automation.md is the manual.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cards/Card.h"

class GameApp;
namespace felt {
struct RunOptions;
}

namespace automation {

class GameRecorder;

struct ScriptOptions {
    std::string script;     // FILE, or "-" for standard input
    std::string deal;       // deal file of the first game; empty: a shuffle (or the script's deal)
    std::optional<std::vector<Card>> dealCards;  // the first game's cards (--deal-code), when no deal file
    std::string record;     // write the received input here as a replayable script; empty: none
    bool headless = true;   // false: run in the SDL window so a person can watch
    bool keepHost = false;  // the installed host answers (its choosers replaced by --pick-file/--pick-colour)
};

// Runs the game under the script. The launcher has already applied --data-dir, --assets and --lang.
// Exit status: 0 the script ran to its end, 1 a command failed, 2 a malformed script, deal file or
// recording path (nothing was started then). Every message names the file, the line and the reason
// on stderr. Host requests are logged, not delivered: the script answers them with `host`.
int runScript(const ScriptOptions& options);

// --deal and --record for a game played by a person (no script).
class PlayHooks {
public:
    PlayHooks();
    ~PlayHooks();
    // Reads the deal file and opens the recording. False with `error` ("FILE:LINE: reason") when the
    // deal is bad or the recording cannot be written; nothing has started then (exit status 2).
    bool prepare(const std::string& dealPath, const std::string& recordPath, std::string& error);
    // Before app.run(options): the first game deals the deal (a saved game gives way to it, as it
    // does to Retry) and the recorder follows the frames.
    void apply(GameApp& app, felt::RunOptions& options);
    // After the run: completes the recording. False when it could not be written in full.
    bool finish();

private:
    std::optional<std::vector<Card>> deal_;
    std::unique_ptr<GameRecorder> recorder_;
};

// A first deal replaces a saved game: the file goes, as Retry and New Game remove it.
void giveWayToDeal();

// True when the table will not change without input: the loop is stopped (the background), or no
// action runs, no card flies and no move or deal is awaited. Game thread. While the no-way-back check
// searches on its thread it sleeps a millisecond and says no, so that its notice shows after an idle
// wait however fast the frames run.
bool isIdle();

}  // namespace automation
