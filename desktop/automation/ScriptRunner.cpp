/*
 * Carries out the parsed commands against the running game, launch after launch. run() starts the
 * game with beforeFrame as its hook, and before a frame advance() works through queued steps, then
 * frames to wait, then an idle wait, then the next command, until something needs a frame or the
 * script is over. Commands that stretch over frames, such as taps and drags, only fill steps_.
 * outcome_ carries the result back to run(), which returns an exit code or launches again. Steps
 * and idleCommand_ refer to entries of commands_, so that list must stay unchanged during a run.
 */
#include "desktop/automation/ScriptRunner.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "app/HostCallbacks.h"
#include "cards/CardSprite.h"
#include "desktop/automation/Automation.h"
#include "desktop/automation/DealFile.h"
#include "desktop/automation/Expectation.h"
#include "desktop/automation/GameRecorder.h"
#include "desktop/automation/OutputFile.h"
#include "desktop/automation/StateDump.h"
#include "desktop/automation/TableTargets.h"
#include "desktop/automation/TerminalText.h"
#include "felt/backend/Screenshot.h"
#include "felt/backend/View.h"
#include "felt/core/Application.h"
#include "felt/core/Director.h"
#include "felt/core/Scheduler.h"
#include "felt/core/TerminationSignals.h"
#include "felt/io/KeyValueStore.h"
#include "felt/scene/Scene.h"
#include "felt/ui/Widget.h"
#include "scene/MainScene.h"
#include "store/RankingUtil.h"
#include "tableau/Pyramid.h"

namespace automation {

using felt::Director;
using felt::Vec2;
using nlohmann::json;

namespace {

// A store value or a path may hold bytes that are not UTF-8 (a file name, a `set` of raw bytes): the
// dump shows them as U+FFFD instead of ending the run.
constexpr auto kReplaceBadUtf8 = json::error_handler_t::replace;

// Unscoped, so that the values convert to the int that touch() takes.
enum Phase { BEGAN, MOVED, ENDED, CANCELLED };

// Name of the timer that beforeFrame sets; it finds an existing one by this key and so does not
// add a second.
const char* const kKeepAliveKey = "automation.keep-frames-coming";

// Null when there is no director, so callers test the result before they use it.
felt::View* view() {
    Director* director = Director::peekInstance();
    return director ? director->getView() : nullptr;
}

// The order of the cards counts. The sizes are compared first because std::equal reads as many
// cards from b as a holds.
bool sameDeal(const std::vector<Card>& a, const std::vector<Card>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](const Card& x, const Card& y) { return x.isSame(y); });
}

// Writes a point for messages, for example (12.5, -3).
std::string describe(const Vec2& p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%g, %g)", p.x, p.y);
    return text;
}

}  // namespace

// firstDeal_ is copied from the member options_, as the parameter has been moved from by then.
// Members are initialised in the order of their declaration, so options_ has to be declared before
// firstDeal_.
ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, Options options)
    : commands_(std::move(commands)), options_(std::move(options)), firstDeal_(options_.deal) {}

// Only prints the reason and marks the run as failed. The caller has to return by itself, and
// advance() stops at its next look at outcome_.
void ScriptRunner::fail(const ScriptCommand& command, const std::string& reason) {
    std::fprintf(stderr, "%s:%d: %s\n", printable(options_.fileName).c_str(), command.line,
                 printable(reason).c_str());
    outcome_ = Outcome::FAILED;
}

// Carries out the set and deal commands at the head of the script before the first launch, so that
// the game already starts with them. It stops at the first command of another kind; a later set or
// deal goes through execute() in the running game. Of several deals here the last one counts, and
// it replaces the deal from the options.
void ScriptRunner::applySetUp() {
    while (next_ < commands_.size()) {
        const ScriptCommand& command = commands_[next_];
        if (command.kind == CommandKind::SET) {
            setValue(command);
            if (options_.recorder) options_.recorder->noteCommand(command.text);
        } else if (command.kind == CommandKind::DEAL) {
            firstDeal_ = command.cards;
        } else {
            break;
        }
        ++next_;
    }
}

// Each turn of the loop is one launch of the game. The result is 0 when the script is done, 1 when
// a command failed or the game was not there to go on with, and the game's own code after a
// termination signal.
int ScriptRunner::run() {
    applySetUp();
    while (true) {
        if (firstDeal_) giveWayToDeal();
        GameApp* app = startGameApp();
        if (firstDeal_) app->setFirstDeal(*firstDeal_);
        // Used up by this launch, so a restart does not deal it again.
        firstDeal_.reset();
        // --daily: only the first launch; a restart resumes what the first one saved.
        if (options_.daily && !dailyDealt_) {
            giveWayToDeal();
            app->setFirstDaily(true);
            dailyDealt_ = true;
        }
        felt::RunOptions run;
        run.headless = options_.headless;
        run.fixedStep = true;  // a window steps as the headless clock does
        run.beforeFrame = [this](std::uint64_t frame) { return beforeFrame(frame); };
        // Set anew for each launch, because advance() does nothing unless the outcome is RUNNING.
        outcome_ = Outcome::RUNNING;
        ranFrame_ = false;
        const int code = app->run(run);
        destroyGameApp();
        // A termination signal ended the game (it saved on the way): the script ends with it.
        if (felt::TerminationSignals::received()) return code;

        if (outcome_ == Outcome::RUNNING) {
            // The loop ended by itself: the launch failed, the back key ended the game, or the window
            // was closed. Only a restart can follow.
            if (!ranFrame_ && code != 0) {
                std::fprintf(stderr, "%s: the game could not be started\n", printable(options_.fileName).c_str());
                return 1;
            }
            // True when a command was begun but not completed: steps are queued, frames are left
            // to wait, or an idle is going on.
            const bool waiting = !steps_.empty() || waitFrames_ > 0 || idleCommand_;
            // The game ended after the last command had done its work, which counts as success.
            if (!waiting && next_ >= commands_.size()) return 0;
            // The game is already gone, so the restart is consumed here instead of in execute(),
            // which would need a running director.
            if (!waiting && commands_[next_].kind == CommandKind::RESTART) {
                if (options_.recorder) options_.recorder->noteRestart();
                ++next_;
                outcome_ = Outcome::RESTART;
            } else {
                // next_ already points past the command being carried out, so the one to blame is
                // at next_ - 1; with next_ at 5, that is commands_[4]. An idle is known by its own
                // pointer.
                const ScriptCommand& at = idleCommand_ ? *idleCommand_ : commands_[next_ > 0 ? next_ - 1 : 0];
                fail(waiting ? at : commands_[next_],
                     "the game has ended (back key, or the window was closed); only restart can follow");
                return 1;
            }
        }
        switch (outcome_) {
            case Outcome::FINISHED:
                return 0;
            case Outcome::FAILED:
                return 1;
            case Outcome::RUNNING:
            case Outcome::RESTART:
                break;
        }
        // The next launch reads what a new process would read.
        felt::KeyValueStore::shared().reload();
        RankingUtil::getInstance()->loadData();
        // The dump is built with this number and the frame number.
        ++launch_;
        // Touches held in the ended game mean nothing to the next one. steps_, waitFrames_ and
        // idleCommand_ need no reset, because a restart is reached only when all three are used
        // up.
        lastPoint_.clear();
    }
}

// Answers whether the frame should run. The recorder hears of the frame before the commands are
// carried out, and of its running only when advance() has agreed to it.
bool ScriptRunner::beforeFrame(std::uint64_t frame) {
    frame_ = frame;
    ranFrame_ = true;
    Director* director = Director::getInstance();
    // A window's loop runs frames only while something is pending: a per-frame timer keeps the frames
    // coming while the script runs (the director drops it when it goes).
    if (!options_.headless && !director->getScheduler()->isScheduled(kKeepAliveKey, nullptr))
        director->getScheduler()->schedule([](float) {}, nullptr, 0, -1, 0, kKeepAliveKey);
    if (options_.recorder) options_.recorder->beginFrame(frame);
    const bool run = advance();
    if (run) hostAnswerQueued_ = false;  // the frame starts with the game thread's queue
    if (run && options_.recorder) options_.recorder->frameWillRun();
    // A window whose loop is stopped (in the background) calls no before-frame hook: go on from the
    // game-thread queue instead, which the stopped loop still empties.
    if (run && !options_.headless && !director->isAnimating())
        director->perform([this] { continueWhileStopped(); });
    return run;
}

// Takes the place of beforeFrame while the window's loop is stopped. Each pass calls advance()
// once and queues the next pass, so one pass stands for one frame: "frames 5" in the background
// uses up five passes.
void ScriptRunner::continueWhileStopped() {
    Director* director = Director::getInstance();
    // Once the loop runs again the before-frame hook drives the script; going on here too would
    // advance it twice per frame.
    if (director->isAnimating() || director->isEnding()) return;
    if (advance()) {
        // Queued after what is queued now: a host answer runs before the next step.
        hostAnswerQueued_ = false;
        if (!director->isAnimating()) director->perform([this] { continueWhileStopped(); });
    } else {
        // No hook is waiting for an answer here, so the end of the script has to end the director
        // directly.
        director->end();
    }
}

// Does as much as fits before the next frame. True means that a frame has to run first; false
// means that the script is over, failed, or the game is ending. The order of the blocks matters: a
// new command starts only when the steps and waits of the one before are used up.
bool ScriptRunner::advance() {
    Director* director = Director::getInstance();
    while (true) {
        if (outcome_ != Outcome::RUNNING) return false;
        if (director->isEnding()) return false;
        if (!steps_.empty()) {
            Step& step = steps_.front();
            // A step with framesBefore 1 lets one frame run and acts before the following one;
            // with 0 it acts at once.
            if (step.framesBefore > 0) {
                --step.framesBefore;
                return true;
            }
            // Taken out of the queue before it is called, because a step may queue more steps
            // itself, as the second tap of play-hint does.
            std::function<void()> act = std::move(step.act);
            steps_.pop_front();
            act();
            if (options_.recorder) options_.recorder->checkGame();
            continue;
        }
        // After "frames 3" this answers true three times, and then the next command is read.
        if (waitFrames_ > 0) {
            --waitFrames_;
            return true;
        }
        if (idleCommand_) {
            // A worker's answer comes after the same frames on any machine: the game thread waits
            // for it here instead of drawing frames while the worker runs.
            const bool workersOnly = idleCommand_->name == "workers";
            // False when a worker has not answered within kWorkerLimit. That limit is in real
            // time, unlike MAX, which counts frames.
            if (!awaitWorkers()) {
                fail(*idleCommand_,
                     std::string(workersOnly ? "idle workers" : "idle") +
                         ": a worker thread has not answered in " +
                         std::to_string(kWorkerLimit.count() / 1000) +
                         " s (the card-back save, the no-way-back check or the winning hint's search)");
                return false;
            }
            // A host answer is carried out at the start of the next frame: that frame runs first.
            if (!hostAnswerQueued_ && (workersOnly ? !workersBusy() : isIdle())) {
                // The wait is over without a further frame; the loop goes on to the next command
                // straight away.
                idleCommand_ = nullptr;
            } else if (idleLeft_ == 0) {
                fail(*idleCommand_,
                     workersOnly ? "idle workers: an answer of a worker thread is still awaited after " +
                                       std::to_string(idleCommand_->count) + " frames"
                                 : "idle: still busy after " + std::to_string(idleCommand_->count) +
                                       " frames (an action runs, a move or deal is awaited, or a "
                                       "worker thread's answer)");
                return false;
            } else {
                // The state is tested before the count, so "idle 2" tests three times with two
                // frames between, and "idle 0" tests once.
                --idleLeft_;
                return true;
            }
            continue;
        }
        if (next_ >= commands_.size()) {
            outcome_ = Outcome::FINISHED;
            return false;
        }
        // next_ moves on before the command runs, which is what run() relies on when it looks for
        // the command to blame.
        const ScriptCommand& command = commands_[next_++];
        execute(command);
        if (options_.recorder) options_.recorder->checkGame();
    }
}

// Passes one touch event to the view and remembers where each held touch was last, so that a
// cancel without a point can use that place. Up and cancel forget the touch. Without a view
// nothing happens.
void ScriptRunner::touch(int phase, int id, Vec2 point) {
    felt::View* v = view();
    if (!v) return;
    switch (phase) {
        case BEGAN:
            v->touchBegan(id, point);
            lastPoint_[id] = point;
            break;
        case MOVED:
            v->touchMoved(id, point);
            lastPoint_[id] = point;
            break;
        case ENDED:
            v->touchEnded(id, point);
            lastPoint_.erase(id);
            break;
        default:
            v->touchCancelled(id, point);
            lastPoint_.erase(id);
            break;
    }
}

// Presses at once and releases one frame later, so the game runs a frame with the touch held. The
// point is captured by value because the steps run after this method has returned.
void ScriptRunner::queueTap(Vec2 point) {
    steps_.push_back({0, [this, point] { touch(BEGAN, 0, point); }});
    steps_.push_back({1, [this, point] { touch(ENDED, 0, point); }});
}

// One press, then one move per frame in equal parts, then a release one frame after the last move.
// From x 0 to x 100 in 4 frames the moves go to 25, 50, 75 and 100. All points are worked out now,
// so a target that moves meanwhile is not followed.
void ScriptRunner::queueDrag(Vec2 from, Vec2 to, int frames) {
    steps_.push_back({0, [this, from] { touch(BEGAN, 0, from); }});
    for (int i = 1; i <= frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        const Vec2 p(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        steps_.push_back({1, [this, p] { touch(MOVED, 0, p); }});
    }
    steps_.push_back({1, [this, to] { touch(ENDED, 0, to); }});
}

// Starts one command. Most finish before it returns; frames and idle set a wait, and taps and
// drags queue steps for advance() to carry out. A failure shows only in outcome_.
void ScriptRunner::execute(const ScriptCommand& command) {
    Director* director = Director::getInstance();
    felt::View* v = view();
    GameRecorder* recorder = options_.recorder;
    // The point whose x is at index i: at(0) is the first one, at(2) the end of a drag. The parser
    // has made sure the numbers are there.
    auto at = [&command](std::size_t i) { return Vec2(command.point[i], command.point[i + 1]); };
    switch (command.kind) {
        case CommandKind::FRAMES:
            waitFrames_ = command.count;
            return;
        case CommandKind::IDLE:
            // Points into commands_ and stays set until advance() finds the wait over, as its name
            // and count are still needed.
            idleCommand_ = &command;
            idleLeft_ = command.count;
            return;
        case CommandKind::DOWN:
            touch(BEGAN, command.count, at(0));
            return;
        case CommandKind::MOVE:
            touch(MOVED, command.count, at(0));
            return;
        case CommandKind::UP:
            touch(ENDED, command.count, at(0));
            return;
        case CommandKind::CANCEL: {
            if (!command.point.empty()) {
                touch(CANCELLED, command.count, at(0));
            } else if (auto it = lastPoint_.find(command.count); it != lastPoint_.end()) {
                touch(CANCELLED, command.count, it->second);
            }
            return;
        }
        case CommandKind::TAP:
            queueTap(at(0));
            return;
        case CommandKind::DRAG:
            queueDrag(at(0), at(2), command.count);
            return;
        case CommandKind::TAP_CARD: {
            // The place is looked up when the command runs, so it is where the card is now, after
            // all that earlier commands did.
            const auto point = TableTargets::cardPoint(TableTargets::runningGame(), command.cards[0]);
            if (!point)
                return fail(command,
                            "tap-card: " + DealFile::cardName(command.cards[0]) + " is not on the table");
            queueTap(*point);
            return;
        }
        case CommandKind::DRAG_CARD: {
            MainScene* game = TableTargets::runningGame();
            const auto from = TableTargets::cardPoint(game, command.cards[0]);
            CardSprite* onto = TableTargets::tableCard(game, command.cards[1]);
            // Names the first of the two cards that is missing; past this loop both from and onto
            // may be used.
            for (std::size_t i = 0; i < 2; ++i)
                if (i == 0 ? !from : !onto)
                    return fail(command, "drag-card: " + DealFile::cardName(command.cards[i]) +
                                             " is not on the table");
            queueDrag(*from, TableTargets::centre(onto), command.count);
            return;
        }
        case CommandKind::TAP_NODE:
            tapControl(command);
            return;
        case CommandKind::KEY:
        case CommandKind::KEY_DOWN:
        case CommandKind::KEY_UP: {
            if (!v) return;
            const felt::KeyCode key = felt::keyCodeFromName(command.name.c_str());
            // key does both lines, press and release with no frame between; key-down stops after
            // the first and key-up does only the second.
            if (command.kind != CommandKind::KEY_UP) v->keyPressed(key);
            if (command.kind != CommandKind::KEY_DOWN) v->keyReleased(key);
            return;
        }
        case CommandKind::KEY_REPEAT:
            if (v) v->keyPressed(felt::keyCodeFromName(command.name.c_str()), true);
            return;
        case CommandKind::WHEEL:
            // The script gives steps up before steps right, while the view takes a vector with x
            // first, hence index 3 before 2: "wheel 100 200 3" scrolls by (0, 3).
            if (v) v->mouseScrolled({command.point[0], command.point[1]}, {command.point[3], command.point[2]});
            return;
        case CommandKind::BACKGROUND:
            if (v) v->setInBackground(true);
            return;
        case CommandKind::FOREGROUND:
            if (v) v->setInBackground(false);
            return;
        case CommandKind::QUIT:
            // As the window's close: the background hook (which saves), then the end.
            if (v) v->setInBackground(true);
            if (recorder) recorder->noteCommand(command.text);
            director->end();
            outcome_ = Outcome::FINISHED;
            return;
        case CommandKind::RESTART:
            // Goes through the background hook and the end as quit does, but RESTART makes run()
            // launch the game again.
            if (v) v->setInBackground(true);
            if (recorder) recorder->noteRestart();
            director->end();
            outcome_ = Outcome::RESTART;
            return;
        case CommandKind::HOST:
            deliverHostAnswer(command);
            // The end of an advertisement is recorded as the game it starts (its deal line): a
            // replay that also carried out the answer would start one more game.
            if (recorder && command.name != "adsDismiss") recorder->noteCommand(command.text);
            return;
        case CommandKind::SET:
            setValue(command);
            if (recorder) recorder->noteCommand(command.text);
            return;
        case CommandKind::SCREENSHOT:
        case CommandKind::DUMP:
            output(command);
            return;
        case CommandKind::EXPECT:
            expect(command);
            return;
        case CommandKind::DEAL:
            replaceDeal(command);
            return;
        case CommandKind::PLAY_HINT:
            playHint(command);
            return;
    }
}

// Plays the shown hint with taps, as a player would. A draw hint is one tap on the draw control; a
// card hint is a tap on the first highlighted card and, if the game then asks for a partner, one
// on the second.
void ScriptRunner::playHint(const ScriptCommand& command) {
    MainScene* game = TableTargets::runningGame();
    if (!game) return fail(command, "play-hint: no game is running");
    if (game->getMoveStatus() == MOVE_STATUS::CLEAR) return;  // won: nothing is left to play
    switch (game->getShownHint()) {
        case MainScene::ShownHint::NONE:
            return fail(command, "play-hint: no hint is shown (press hint first)");
        case MainScene::ShownHint::DRAW: {
            felt::Node* draw = TableTargets::control(game, "draw");
            if (!draw) return fail(command, "play-hint: the game has no draw button");
            queueTap(TableTargets::centre(draw));
            return;
        }
        case MainScene::ShownHint::CARDS:
            break;
    }
    // The highlighted cards as they are now: the first is tapped, and the second chosen when the
    // game asks which partner (the highlights then change to the partners).
    std::vector<Card> shown;
    // Entries without a sprite or a card are passed over. The cards are copied, because the
    // highlights change after the first tap.
    for (const auto& sprite : game->getPyramid()->getCandidates())
        if (sprite && sprite->getCard()) shown.push_back(*sprite->getCard());
    if (shown.empty()) return fail(command, "play-hint: no card is highlighted");
    const auto first = TableTargets::cardPoint(game, shown[0]);
    if (!first) return fail(command, "play-hint: " + DealFile::cardName(shown[0]) + " is not on the table");
    queueTap(*first);
    if (shown.size() < 2) return;
    const Card second = shown[1];
    // Queued behind the press and release of the first tap, so it acts one frame after the
    // release. Unless the game is in TINT by then, no partner is asked for and no second tap is
    // made. The command is captured by reference, which holds because commands_ keeps it.
    steps_.push_back({1, [this, &command, second] {
                          MainScene* now = TableTargets::runningGame();
                          if (!now || now->getMoveStatus() != MOVE_STATUS::TINT) return;
                          const auto point = TableTargets::cardPoint(now, second);
                          if (!point)
                              return fail(command, "play-hint: " + DealFile::cardName(second) +
                                                       " is not on the table");
                          queueTap(*point);
                      }});
}

// Finds the control and checks that a tap can reach it before queueing one: it has to exist, be
// shown, and have its centre on the screen. Each check fails with its own reason instead of
// tapping without effect.
void ScriptRunner::tapControl(const ScriptCommand& command) {
    MainScene* game = TableTargets::runningGame();
    felt::Node* node = nullptr;
    std::string what = command.name;
    if (command.name == "dialog-button") {
        what = "dialog-button " + std::to_string(command.count);
        if (TableTargets::dialogs(game).empty()) return fail(command, "tap-node: no dialog is open");
        node = TableTargets::dialogControl(game, command.count, command.value);
        if (!node)
            return fail(command, "tap-node: the open dialog has no " +
                                     (command.value.empty() ? std::string("control") : command.value) +
                                     " with tag " + std::to_string(command.count));
    } else {
        node = TableTargets::control(game, command.name);
        if (!node) return fail(command, "tap-node: the game has no " + command.name + " control");
    }
    if (!TableTargets::isShown(node)) return fail(command, "tap-node: " + what + " is hidden");
    const Vec2 point = TableTargets::centre(node);
    const felt::Size win = Director::getInstance()->getWinSize();
    if (point.x < 0 || point.y < 0 || point.x > win.width || point.y > win.height)
        return fail(command, "tap-node: " + what + " lies off the screen at " + describe(point));
    // A widget's own hit test decides whether its centre can be touched; nodes that are no widgets
    // skip this check.
    if (auto* widget = dynamic_cast<felt::ui::Widget*>(node); widget && !widget->hitTest(point))
        return fail(command, "tap-node: " + what + " is scrolled out of view");
    queueTap(point);
}

void ScriptRunner::deliverHostAnswer(const ScriptCommand& command) {
    // Through the native callbacks themselves: the answer is queued on the game thread and reaches
    // whatever game scene runs then (dropped when none does).
    hostAnswerQueued_ = true;
    // Laid out by the parser's host(): for selectedColor the flag and three channels, for
    // pickGalleryError two flags. The last branch needs no test, because the parser admits only
    // four names.
    const std::vector<int>& a = command.ints;
    if (command.name == "selectedColor")
        platform::HostCallbacks::selectedColor(a[0] != 0, a[1], a[2], a[3]);
    else if (command.name == "pickGalleryEnd")
        platform::HostCallbacks::pickGalleryEnd(a[0] != 0);
    else if (command.name == "pickGalleryError")
        platform::HostCallbacks::pickGalleryError(a[0] != 0, a[1] != 0);
    else
        platform::HostCallbacks::adsDismiss();
}

// Converts the text that the parser has checked against setType. It runs before the first launch
// for leading set commands, and in the running game for later ones.
void ScriptRunner::setValue(const ScriptCommand& command) {
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    switch (command.setType) {
        case SetType::BOOL:
            store.setBool(command.name, command.value == "true" || command.value == "1");
            break;
        case SetType::INT:
            store.setInt(command.name, std::stoi(command.value));
            break;
        case SetType::FLOAT:
            store.setFloat(command.name, std::stof(command.value));
            break;
        case SetType::STRING:
            store.setString(command.name, command.value);
            break;
    }
}

// Writes a screenshot or a dump of the state as it is now, before the coming frame runs.
void ScriptRunner::output(const ScriptCommand& command) {
    if (command.kind == CommandKind::SCREENSHOT) {
        // Only a regular file or a new name: a device, FIFO, directory or link there is kept.
        if (std::string why; !felt::saveSceneScreenshot(command.name, felt::kScreenshotWidth,
                                                            felt::kScreenshotHeight, &why))
            fail(command, "screenshot: " + why);
        return;
    }
    const std::string text = StateDump::build({frame_, launch_}).dump(2, ' ', false, kReplaceBadUtf8) + "\n";
    if (command.name == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        // Flushed at once, so a program reading the output gets the dump while the script goes on.
        std::fflush(stdout);
        return;
    }
    std::string reason;
    std::FILE* file = openOutput(command.name, reason);
    if (!file) return fail(command, "dump: cannot write " + command.name + ": " + reason);
    // The stream buffers, so a full disk may show only when it is closed; the result of fclose
    // counts as much as that of fwrite. fclose stands first in the test below so that it runs even
    // after a short write.
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) fail(command, "dump: cannot write " + command.name);
}

// Compares one value of a freshly built dump with the expected one. The parser has stored valid
// JSON and tested the pointer, so neither should throw here.
void ScriptRunner::expect(const ScriptCommand& command) {
    const json state = StateDump::build({frame_, launch_});
    const json expected = json::parse(command.value);
    const json::json_pointer pointer(command.name);
    const std::string statement =
        "expect " + command.name + " " + Expectation::opName(command.op) + " " + expected.dump(-1, ' ', false, kReplaceBadUtf8);
    // Tested before at(), which throws on a missing value. A path that is not there fails with
    // every operator, also with !=.
    if (!state.contains(pointer))
        return fail(command, statement + " failed: the dump has no value at " + command.name);
    const json& actual = state.at(pointer);
    std::string why;
    if (Expectation::holds(actual, command.op, expected, why)) return;
    std::string shown = actual.dump(-1, ' ', false, kReplaceBadUtf8);
    // Keeps the message readable when the pointer names a large part of the dump; longer text is
    // cut after 2000 bytes.
    if (shown.size() > 2000) shown = shown.substr(0, 2000) + "...";
    fail(command, statement + " failed: actual " + shown + (why.empty() ? "" : " (" + why + ")"));
}

void ScriptRunner::replaceDeal(const ScriptCommand& command) {
    // A game with this deal from here on: the running game is replaced unless it is this deal, not
    // yet played (a game of it that was played, or won, starts again).
    MainScene* game = TableTargets::runningGame();
    if (game && sameDeal(game->getDealOrder(), command.cards) && !game->isPlayCounted() &&
        game->getMoveStatus() != MOVE_STATUS::CLEAR)
        return;
    // Reached when no game runs, or when the running one has another deal, was played or is won.
    giveWayToDeal();
    if (felt::Scene* scene = MainScene::createRetryGame(command.cards)) {
        Director::getInstance()->runScene(scene);
    } else {
        fail(command, "deal: the game scene could not be made");
    }
}

}  // namespace automation
