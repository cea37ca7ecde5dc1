// The launcher's entry points into automation: running a script (--script), and the fixed deal
// (--deal) and recording (--record) of a game a person plays. docs/automation.md is the manual.
#pragma once

#include <chrono>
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
    bool daily = false;     // the first game is today's deal of the day (--daily)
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

// How long the game thread waits for a worker thread's answer before an idle wait gives up. A search
// of the no-way-back check or of the winning hint ends at its node limit in well under this, a
// card-back save in milliseconds.
constexpr std::chrono::milliseconds kWorkerLimit{60'000};

// Work on another thread whose answer the game waits for: a card back the photo or colour composer
// is writing (a RenderTexture save, until its answer has run on the game thread), and the check of
// "Warn when the game can no longer be won" and the search of "Hints lead to a win" of the running
// game (queued, searching, or its answer queued). Game thread.
bool workersBusy();

// Blocks the game thread, running no frame, until no worker thread is still at work on such an
// answer (at most `limit`): what they found is then queued and reaches the game in the next frame,
// however fast or slow the frames and the machine are. False when one is still at work after
// `limit`. Game thread.
bool awaitWorkers(std::chrono::milliseconds limit = kWorkerLimit);

// True when nothing will change without input: no worker has an answer to come (it first waits for
// a running one, as awaitWorkers does), and the loop is stopped (the background) or no action runs,
// no card flies and no move or deal is awaited. The closing timers of panels that close by
// themselves do not count: the notices (TimedNotice) and the composer's panel once its card back is
// saved stay open at rest. Game thread.
bool isIdle();

}  // namespace automation
