// Runs a parsed script on the game: launches the application (headless with its manual 1/60 s
// clock, or in a window), carries the commands out frame by frame from the run loop's
// before-frame hook, and launches the game again for `restart`.
//
// Commands that need frames (frames, idle, tap, drag, ...) let the loop draw frames until they are
// done; all others happen between two frames. A leading block of `set` and `deal` commands applies
// before the first launch, so it reaches the first game scene.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cards/Card.h"
#include "desktop/automation/ScriptCommand.h"
#include "felt/base/Geometry.h"

namespace automation {

class GameRecorder;

class ScriptRunner {
public:
    struct Options {
        std::string fileName;                   // for messages ("FILE:LINE: reason")
        bool headless = true;                   // false: the SDL window
        std::optional<std::vector<Card>> deal;  // the first game's deal (--deal), unless the script has one
        GameRecorder* recorder = nullptr;       // not owned
        bool daily = false;                     // the first game is today's deal of the day (--daily)
    };

    ScriptRunner(std::vector<ScriptCommand> commands, Options options);

    // 0 when the script ran to its end, 1 when a command failed (the reason is on stderr).
    int run();

private:
    enum class Outcome { RUNNING, FINISHED, FAILED, RESTART };
    struct Step {
        int framesBefore;
        std::function<void()> act;
    };

    void applySetUp();
    bool beforeFrame(std::uint64_t frame);
    // Carries out commands until one needs a frame (true) or the run is over (false).
    bool advance();
    void continueWhileStopped();
    void execute(const ScriptCommand& command);
    void fail(const ScriptCommand& command, const std::string& reason);

    void touch(int phase, int id, felt::Vec2 point);
    void queueTap(felt::Vec2 point);
    void queueDrag(felt::Vec2 from, felt::Vec2 to, int frames);
    void tapControl(const ScriptCommand& command);
    void deliverHostAnswer(const ScriptCommand& command);
    void setValue(const ScriptCommand& command);
    void output(const ScriptCommand& command);
    void expect(const ScriptCommand& command);
    void replaceDeal(const ScriptCommand& command);
    void playHint(const ScriptCommand& command);

    std::vector<ScriptCommand> commands_;
    Options options_;
    std::size_t next_ = 0;
    std::deque<Step> steps_;
    int waitFrames_ = 0;
    const ScriptCommand* idleCommand_ = nullptr;
    int idleLeft_ = 0;
    bool hostAnswerQueued_ = false;  // a host answer waits in the game thread's queue for the next frame
    Outcome outcome_ = Outcome::RUNNING;
    std::uint64_t frame_ = 0;
    bool ranFrame_ = false;  // this launch reached its loop
    int launch_ = 1;
    std::optional<std::vector<Card>> firstDeal_;
    bool dailyDealt_ = false;  // --daily has made the first game
    std::map<int, felt::Vec2> lastPoint_;  // where each touch is, for cancel without a point
};

}  // namespace automation
