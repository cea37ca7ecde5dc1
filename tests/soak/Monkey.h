// The monkey: plays one soak episode of the real game, headless and in this process. Random touches,
// taps and drags of cards, taps on every control, dialog use (buttons, check boxes, sliders, theme
// items, scrolling), keys (the back key among them), background and foreground, the host's answers to
// the game's requests (advertisement, colour picker, photo gallery) and restarts; in a guided episode
// most moves follow the solver's winning line, so games are won too. After every event the state
// dump is checked (Invariants); now and then the driver lets the table come to rest and checks more,
// and a restart made at rest must resume the very game that was left.
//
// Everything the game receives is recorded as an automation script (GameRecorder), so a failure
// replays with `tavolin8 --headless --script RECORDING`.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Invariants.h"
#include "cards/Card.h"
#include "felt/base/Geometry.h"

class MainScene;
namespace automation {
class GameRecorder;
}

namespace soak {

struct EpisodeOptions {
    std::uint64_t seed = 1;
    int events = 1000;      // events before the episode ends (at rest, with a last check)
    bool guided = false;    // most moves follow a winning line; the first deal is a winnable one
    std::string dataDir;    // the game's writable directory, fresh (the caller owns it)
    std::string recording;  // where the replay script is written
};

struct EpisodeResult {
    long events = 0;
    long frames = 0;
    int deals = 0;     // games whose cards were dealt (new games and retries)
    int wins = 0;      // games that reached the clear display
    int launches = 0;  // launches of the game (1 + restarts)
    std::vector<std::string> failures;  // empty when every check held
    long failedAt = -1;                 // the event after which the first check failed
};

class Monkey {
public:
    explicit Monkey(EpisodeOptions options);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    EpisodeResult run();

private:
    struct Step {
        int framesBefore = 0;
        std::function<void()> act;
    };

    bool beforeFrame(std::uint64_t frame);
    bool advance();
    void choose();
    void check(bool atRest);
    void fail(const std::string& reason);
    void settle(int maxFrames = 900);
    std::string gameIdentity();

    // Events.
    void queue(int framesBefore, std::function<void()> act) { steps_.push_back({framesBefore, std::move(act)}); }
    void touch(int phase, int id, felt::Vec2 point);
    void queueTap(felt::Vec2 point);
    void queueDrag(felt::Vec2 from, felt::Vec2 to, int moves, bool cancel);
    void queueKey(const char* name);
    bool tapCard(MainScene& game);
    bool dragCard(MainScene& game);
    void randomTouch();
    void twoFingers();
    bool tapControl(MainScene& game, const char* name);
    bool useDialog(MainScene& game);
    void pressKey();
    void goToBackground();
    bool answerHost(bool unasked);
    void restart();
    bool guidedStep(MainScene& game);

    felt::Vec2 randomPoint();
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    EpisodeOptions options_;
    EpisodeResult result_;
    std::mt19937_64 random_;
    std::unique_ptr<automation::GameRecorder> recorder_;
    Invariants invariants_;

    std::deque<Step> steps_;
    int waitFrames_ = 0;
    bool settling_ = false;
    int settleLeft_ = 0;
    bool finishing_ = false;
    bool restarting_ = false;
    bool ended_ = false;  // the episode is over (its last check done, or a failure)
    int framesSinceCheck_ = 0;
    bool background_ = false;
    bool checkedAtRest_ = false;  // the last check was at rest, with nothing since
    std::map<int, felt::Vec2> down_;  // touches down
    std::size_t hostAnswered_ = 0;    // host-log entries already answered
    int nextGame_ = 0;
    std::map<std::string, bool> wonGames_;
    std::optional<nlohmann::json> leftAtRest_;  // the game as a restart at rest left it
    std::optional<std::vector<Card>> firstDeal_;
    std::string photoSource_;
    nlohmann::json lastDump_;
};

}  // namespace soak
