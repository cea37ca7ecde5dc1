/*
 * Plays one random episode of the game in this process and checks the game's state around every
 * event. run launches the app as often as the episode needs, and before each frame advance takes
 * steps off a queue, lets frames pass, or has choose pick the next action. Actions mostly queue
 * steps, each with a number of frames to wait first. check builds a state dump, gives it to the
 * invariants and ends the episode on a failure. Commands and restarts are noted in a recording as
 * they happen.
 */
#include "Monkey.h"

#include <algorithm>
#include <cmath>

#include "app/GameApp.h"
#include "app/HostCallbacks.h"
#include "app/NativeController.h"
#include "cards/CardSprite.h"
#include "desktop/automation/Automation.h"
#include "desktop/automation/GameRecorder.h"
#include "desktop/automation/StateDump.h"
#include "desktop/automation/TableTargets.h"
#include "desktop/host/PhotoPreparer.h"
#include "felt/backend/View.h"
#include "felt/core/Application.h"
#include "felt/core/Director.h"
#include "felt/event/KeyCode.h"
#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "scene/MainScene.h"
#include "solver/DealFinder.h"
#include "solver/Position.h"
#include "solver/Solver.h"
#include "stock/Deck.h"
#include "store/RankingUtil.h"

namespace soak {

using automation::TableTargets;
using felt::Director;
using felt::Vec2;
using nlohmann::json;

namespace {

enum Phase { BEGAN, MOVED, ENDED, CANCELLED };

constexpr float kWidth = 640, kHeight = 960;

felt::View* view() {
    // There may be no director, for instance between launches, so callers that can meet that test
    // for null.
    Director* director = Director::peekInstance();
    return director ? director->getView() : nullptr;
}

// The model of a game, as a restart must bring it back.
json modelOf(const json& game) {
    // The rows are flattened into one list of card and valid flag, so nothing else in a place
    // takes part in the comparison.
    json rows = json::array();
    for (const json& row : game["pyramid"]["rows"])
        for (const json& place : row) rows.push_back({place["card"], place["valid"]});
    // The clock's time is compared along with the cards, so a restart that lost or added time
    // counts as a difference.
    return {{"dealOrder", game["dealOrder"]},
            {"rows", std::move(rows)},
            {"stock", game["stock"]["entries"]},
            {"stackIndex", game["stock"]["stackIndex"]},
            {"waste", game["stock"]["waste"]},
            {"history", game["history"]["commands"]},
            {"time", game["time"]}};
}

// The JSON form brings the quotes and escapes any quote or backslash inside the text.
std::string quoted(const std::string& text) {
    return json(text).dump();
}

}  // namespace

// The seed is read from the member, as the parameter has been moved from by then. For this
// options_ has to be declared before random_ in the class.
Monkey::Monkey(EpisodeOptions options) : options_(std::move(options)), random_(options_.seed) {}

Monkey::~Monkey() = default;

EpisodeResult Monkey::run() {
    auto& files = felt::FileService::shared();
    files.setWritablePath(options_.dataDir);
    felt::KeyValueStore::shared().reload();
    RankingUtil::getInstance()->loadData();
    photoSource_ = files.fullPathForAsset("background_wood.png");
    // Host requests are only logged; the monkey is the host that answers them.
    platform::NativeController::setHost(nullptr);
    // hostAnswered_ is an index into this log, so calls left over from an earlier episode would be
    // taken for requests of this one.
    platform::NativeController::clearCallLog();

    std::string error;
    // Without a recording nothing is launched, and the error is the one failure of the result.
    recorder_ = automation::GameRecorder::open(options_.recording, error);
    if (!recorder_) {
        result_.failures.push_back(error);
        return result_;
    }
    {
        // The seed is cut to 32 bits for the deal. A guided episode asks for a deal from find and
        // falls back to a plain shuffle when there is none.
        solver::DealFinder finder(static_cast<std::uint32_t>(options_.seed));
        std::optional<std::vector<Card>> deal = options_.guided ? finder.find() : std::nullopt;
        firstDeal_ = deal ? *deal : finder.shuffle();
    }

    while (true) {
        // Just the first launch is given a deal. firstDeal_ is emptied before the run, so later
        // launches go on from what the game has stored.
        if (firstDeal_) automation::giveWayToDeal();
        GameApp* app = startGameApp();
        if (firstDeal_) app->setFirstDeal(*firstDeal_);
        firstDeal_.reset();
        ++result_.launches;
        felt::RunOptions run;
        run.headless = true;
        // A false return is how the monkey leaves app->run, both for a restart and at the end of
        // the episode.
        run.beforeFrame = [this](std::uint64_t frame) { return beforeFrame(frame); };
        restarting_ = false;
        app->run(run);
        destroyGameApp();
        // Steps still queued, such as the release of a key that ended the game, carry over to the
        // next launch. With no finger down here, touch drops the moves and releases of a gesture
        // that was cut short.
        down_.clear();
        background_ = false;
        // restart() has already noted its own restart, so the one below is noted just for a launch
        // that ended in some other way.
        if (ended_) break;
        // A restart, or the back key ended the game: the next launch reads what a new process would.
        if (!restarting_) recorder_->noteRestart();
        felt::KeyValueStore::shared().reload();
        RankingUtil::getInstance()->loadData();
        invariants_.reset();
        // Frames of the last launch must not count as playing time for the next one.
        framesSinceCheck_ = 0;
    }
    if (!recorder_->finish()) result_.failures.push_back(options_.recording + ": the recording could not be written");
    recorder_.reset();
    return result_;
}

// The counters go up just for a frame that will be drawn, so framesSinceCheck_ can be held against
// the time the clock gained.
bool Monkey::beforeFrame(std::uint64_t frame) {
    recorder_->beginFrame(frame);
    const bool more = advance();
    if (more) {
        recorder_->frameWillRun();
        ++framesSinceCheck_;
        ++result_.frames;
    }
    return more;
}

// Returns true to let one frame be drawn and false to leave the launch. Work is taken in a fixed
// order: queued steps, then a plain wait, then coming to rest, then the end of the episode, and a
// new choice when nothing else is left. Steps that need no frame between them run in the same
// call.
bool Monkey::advance() {
    Director* director = Director::getInstance();
    while (true) {
        if (ended_ || restarting_ || director->isEnding()) return false;
        if (!steps_.empty()) {
            Step& step = steps_.front();
            // A step with framesBefore 2 lets two frames through, going to 1 and then 0, and acts
            // on the third look. With 0 it acts at once.
            if (step.framesBefore > 0) {
                --step.framesBefore;
                return true;
            }
            // pop_front destroys the step that the reference names, so the action is moved out
            // first.
            std::function<void()> act = std::move(step.act);
            steps_.pop_front();
            // Frames already drawn are checked before the action, while background_ still says how
            // they were drawn. The check after the action then covers the action alone, with 0
            // frames.
            if (framesSinceCheck_ > 0) check(false);
            if (ended_) return false;
            act();
            ++result_.events;
            recorder_->checkGame();
            // An event has changed the table since it was last found at rest, so restart() may not
            // count on that any more.
            checkedAtRest_ = false;
            // Once the launch is ending there is no further check of it.
            if (restarting_ || director->isEnding()) return false;
            check(false);
            continue;
        }
        if (waitFrames_ > 0) {
            --waitFrames_;
            return true;
        }
        if (settling_) {
            // At rest the stricter check runs at once, without another frame, and the loop goes on
            // to the next piece of work.
            if (automation::isIdle()) {
                settling_ = false;
                check(true);
                checkedAtRest_ = true;
                continue;
            }
            // With a limit of n frames, n are drawn and the look after them fails.
            if (settleLeft_-- <= 0) {
                fail("the table did not come to rest in 900 frames (an action runs, or a move or deal is awaited)");
                return false;
            }
            return true;
        }
        // settle() was called along with setting this flag and is worked off further up, so this
        // point is reached after the table has come to rest.
        if (finishing_) {
            // The last check was at rest: the episode is over. Leave as closing the window does.
            if (felt::View* v = view()) v->setInBackground(true);
            recorder_->noteCommand("quit");
            ended_ = true;
            return false;
        }
        // This is looked at when the queue is empty, so a gesture that has begun is played to its
        // end and the count may pass options_.events by a few.
        if (result_.events >= options_.events && down_.empty()) {
            finishing_ = true;
            settle();
            continue;
        }
        choose();
    }
}

// The name is written on the scene itself: the same scene keeps it, and a new one arrives without
// a name and gets the next number. Without a running game the identity is empty. A scene first met
// with status NONE is counted as a deal.
std::string Monkey::gameIdentity() {
    MainScene* game = TableTargets::runningGame();
    if (!game) return {};
    if (game->getName().empty()) {
        game->setName("soak-game-" + std::to_string(++nextGame_));
        if (game->getMoveStatus() == MOVE_STATUS::NONE) ++result_.deals;
    }
    return game->getName();
}

void Monkey::check(bool atRest) {
    const std::string game = gameIdentity();
    Director* director = Director::getInstance();
    lastDump_ = StateDump::build({director->getTotalFrames(), result_.launches});
    Invariants::Moment moment;
    moment.frames = framesSinceCheck_;
    moment.background = background_;
    // A finger still down may hold a card, so an idle table does not count as at rest then.
    moment.atRest = atRest && down_.empty();
    moment.game = game;
    // Cleared after it went into the moment, so each frame is counted in one check.
    framesSinceCheck_ = 0;
    std::vector<std::string> failures = invariants_.check(lastDump_, moment);

    const json& g = lastDump_["game"];
    if (!g.is_null()) {
        // The dump says CLEAR for as long as the won game is shown, so the win is counted once for
        // each identity.
        if (g["moveStatus"] == "CLEAR" && !wonGames_[game]) {
            wonGames_[game] = true;
            ++result_.wins;
        }
        // The game a restart at rest left must come back exactly.
        if (leftAtRest_ && g["moveStatus"] != "NONE") {
            // The comparison waits until the restarted game is past NONE, is made once, and the
            // kept model is then dropped.
            const json now = modelOf(g);
            if (now != *leftAtRest_)
                failures.push_back("the restarted game differs from the one left: " +
                                   json::diff(*leftAtRest_, now).dump());
            leftAtRest_.reset();
        }
    }
    for (const std::string& failure : failures) fail(failure);
}

// The episode ends, but the other failures of the same check are still added. failedAt keeps the
// number of events at the first one, which includes the event itself when the check after it
// failed.
void Monkey::fail(const std::string& reason) {
    if (result_.failures.empty()) result_.failedAt = result_.events;
    result_.failures.push_back(reason);
    ended_ = true;
}

// Nothing waits here. The flag and the limit are worked off by advance, one frame at a time.
void Monkey::settle(int maxFrames) {
    settling_ = true;
    settleLeft_ = maxFrames;
}

// Points go up to 20 beyond each edge, x from -20 to 660 and y from -20 to 980, so that touches
// outside the table occur too.
Vec2 Monkey::randomPoint() {
    return {static_cast<float>(uniform(-20, static_cast<int>(kWidth) + 20)),
            static_cast<float>(uniform(-20, static_cast<int>(kHeight) + 20))};
}

// --- events -------------------------------------------------------------------------------------

void Monkey::touch(int phase, int id, Vec2 point) {
    felt::View* v = view();
    if (!v) return;
    switch (phase) {
        case BEGAN:
            if (down_.count(id)) return;  // a finger that is down cannot go down again
            down_[id] = point;
            v->touchBegan(id, point);
            break;
        case MOVED:
            // A move or release for a finger that is not down is dropped, which happens when a new
            // launch has emptied down_ in the middle of a gesture.
            if (!down_.count(id)) return;
            down_[id] = point;
            v->touchMoved(id, point);
            break;
        case ENDED:
        case CANCELLED:
            if (!down_.count(id)) return;
            down_.erase(id);
            if (phase == ENDED) v->touchEnded(id, point);
            else v->touchCancelled(id, point);
            break;
    }
}

// Press and release are separate steps with 0 to 2 frames between them, so both may also fall in
// the same frame.
void Monkey::queueTap(Vec2 point) {
    queue(0, [this, point] { touch(BEGAN, 0, point); });
    queue(uniform(0, 2), [this, point] { touch(ENDED, 0, point); });
}

// The moves are evenly spaced, one frame apart, and the last one lands on the target. With 4 moves
// they lie at 0.25, 0.5, 0.75 and 1 of the way.
void Monkey::queueDrag(Vec2 from, Vec2 to, int moves, bool cancel) {
    queue(0, [this, from] { touch(BEGAN, 0, from); });
    for (int i = 1; i <= moves; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(moves);
        const Vec2 p(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        queue(1, [this, p] { touch(MOVED, 0, p); });
    }
    queue(uniform(0, 1), [this, to, cancel] { touch(cancel ? CANCELLED : ENDED, 0, to); });
}

void Monkey::queueKey(const char* name) {
    const felt::KeyCode key = felt::keyCodeFromName(name);
    // The view is looked up when the step runs and not when it is queued, because the press may
    // end the launch before the release comes.
    queue(0, [key] {
        if (felt::View* v = view()) v->keyPressed(key);
    });
    queue(uniform(0, 1), [key] {
        if (felt::View* v = view()) v->keyReleased(key);
    });
}

// Picks among the cards that have a sprite on the table now. False means nothing was queued, and
// choose rolls again.
bool Monkey::tapCard(MainScene& game) {
    std::vector<Card> onTable;
    for (const Card& card : game.getDealOrder())
        if (TableTargets::tableCard(&game, card)) onTable.push_back(card);
    if (onTable.empty()) return false;
    const Card& card = onTable[uniform(0, static_cast<int>(onTable.size()) - 1)];
    const std::optional<Vec2> point = TableTargets::cardPoint(&game, card);
    if (!point) return false;
    // Near the point, now and then far enough (70 points) to count as a drag.
    const float spread = chance(0.1) ? 80.0f : 8.0f;
    // The offset on each axis is a fraction from -1 to 1 of the spread. A draw of 50 with spread
    // 80 ends 40 points away, with spread 8 it ends 4 away.
    const Vec2 end(point->x + static_cast<float>(uniform(-100, 100)) / 100 * spread,
                   point->y + static_cast<float>(uniform(-100, 100)) / 100 * spread);
    queue(0, [this, p = *point] { touch(BEGAN, 0, p); });
    // Without this move the finger goes straight from the card to the release at the end point, a
    // jump the game has to cope with as well.
    if (chance(0.3)) queue(uniform(0, 2), [this, end] { touch(MOVED, 0, end); });
    queue(uniform(0, 2), [this, end] { touch(ENDED, 0, end); });
    return true;
}

bool Monkey::dragCard(MainScene& game) {
    std::vector<CardSprite*> sprites;
    for (const Card& card : game.getDealOrder())
        if (CardSprite* sprite = TableTargets::tableCard(&game, card)) sprites.push_back(sprite);
    if (sprites.empty()) return false;
    CardSprite* from = sprites[uniform(0, static_cast<int>(sprites.size()) - 1)];
    const std::optional<Vec2> start = TableTargets::cardPoint(&game, *from->getCard());
    if (!start) return false;
    // The target is drawn from the same list as the card dragged, so a card can also be dropped on
    // itself.
    const Vec2 end = chance(0.7) ? TableTargets::centre(sprites[uniform(0, static_cast<int>(sprites.size()) - 1)])
                                 : randomPoint();
    queueDrag(*start, end, uniform(1, 14), chance(0.1));
    return true;
}

void Monkey::randomTouch() {
    const Vec2 from = randomPoint();
    // Half of the touches stay on one point and so are a press held for 1 to 6 frames or a little
    // more.
    const Vec2 to = chance(0.5) ? from : randomPoint();
    queueDrag(from, to, uniform(1, 6), chance(0.15));
}

void Monkey::twoFingers() {
    const Vec2 a = randomPoint(), b = randomPoint();
    queue(0, [this, a] { touch(BEGAN, 0, a); });
    queue(uniform(0, 2), [this, b] { touch(BEGAN, 1, b); });
    queue(1, [this, a, b] {
        touch(MOVED, 1, {b.x + 30, b.y - 30});
        touch(MOVED, 0, {a.x - 20, a.y + 40});
    });
    // Drawn once, here, so that both release steps agree on the order. Drawn in each step, one
    // finger could be lifted twice and the other stay down.
    const bool firstUp = chance(0.5);
    queue(uniform(0, 2), [this, a, b, firstUp] { firstUp ? touch(ENDED, 0, a) : touch(CANCELLED, 1, b); });
    queue(uniform(0, 2), [this, a, b, firstUp] { firstUp ? touch(ENDED, 1, b) : touch(ENDED, 0, a); });
}

// A control that is missing or hidden gives false, so the roll goes to some other action.
bool Monkey::tapControl(MainScene& game, const char* name) {
    felt::Node* node = TableTargets::control(&game, name);
    if (!node || !TableTargets::isShown(node)) return false;
    queueTap(TableTargets::centre(node));
    return true;
}

bool Monkey::useDialog(MainScene& game) {
    const std::vector<felt::Node*> dialogs = TableTargets::dialogs(&game);
    if (dialogs.empty()) return false;
    felt::Node* dialog = dialogs.back();
    std::vector<felt::Node*> controls;
    for (felt::Node* control : TableTargets::dialogControls(dialog))
        if (TableTargets::isShown(control)) controls.push_back(control);
    // Of 100 rolls 70 go to a control, 8 to the wheel, 7 to a drag and 15 to the back key. When no
    // control is shown, the first 70 fall through to the wheel.
    const int roll = uniform(0, 99);
    if (roll < 70 && !controls.empty()) {
        felt::Node* control = controls[uniform(0, static_cast<int>(controls.size()) - 1)];
        const Vec2 centre = TableTargets::centre(control);
        // A slider is mostly dragged sideways, up to 250 points either way, and otherwise tapped
        // like the other controls.
        if (TableTargets::controlType(control) == "slider" && chance(0.7)) {
            queueDrag(centre, {centre.x + static_cast<float>(uniform(-250, 250)), centre.y}, uniform(2, 10), false);
        } else {
            queueTap(centre);
        }
        return true;
    }
    if (roll < 78) {
        // The wheel over the dialog (its list, if it has one, scrolls).
        const felt::Rect box = TableTargets::worldRect(dialog);
        // The point lies between 10 and 90 percent of the box on each axis, so it stays off the
        // dialog's edges.
        const Vec2 at(box.origin.x + box.size.width * static_cast<float>(uniform(10, 90)) / 100,
                      box.origin.y + box.size.height * static_cast<float>(uniform(10, 90)) / 100);
        // Whole numbers from -6 to 6 are halved, which gives half steps from -3 to 3, with 0 among
        // them.
        const float steps = static_cast<float>(uniform(-6, 6)) / 2;
        queue(0, [at, steps] { view()->mouseScrolled(at, {0, steps}); });
        return true;
    }
    if (roll < 85) {
        // Scroll or swipe over the dialog.
        const felt::Rect box = TableTargets::worldRect(dialog);
        const Vec2 from(box.origin.x + box.size.width * static_cast<float>(uniform(10, 90)) / 100,
                        box.origin.y + box.size.height * static_cast<float>(uniform(10, 90)) / 100);
        queueDrag(from, {from.x + static_cast<float>(uniform(-40, 40)), from.y + static_cast<float>(uniform(-400, 400))},
                  uniform(2, 12), chance(0.1));
        return true;
    }
    queueKey("back");
    return true;
}

void Monkey::pressKey() {
    static const char* const keys[] = {"back", "enter", "space", "tab", "up", "down", "left",      "right", "home",
                                       "end",  "menu",  "a",     "z",   "1",  "f1",   "backspace", "escape"};
    // One press in ten is a combination with CTRL, the others are a single key from the list.
    const int roll = uniform(0, 9);
    if (roll == 0) {
        // A held modifier with a letter (copy, paste).
        const char* letter = chance(0.5) ? "c" : "v";
        const felt::KeyCode ctrl = felt::KeyCode::CTRL, key = felt::keyCodeFromName(letter);
        // The modifier goes down before the letter and comes up after it, so it is held for the
        // letter's whole press.
        queue(0, [ctrl] { view()->keyPressed(ctrl); });
        queue(0, [key] { view()->keyPressed(key); });
        queue(uniform(0, 1), [key] { view()->keyReleased(key); });
        queue(0, [ctrl] { view()->keyReleased(ctrl); });
        return;
    }
    queueKey(keys[uniform(0, static_cast<int>(std::size(keys)) - 1)]);
}

void Monkey::goToBackground() {
    // The flag changes inside the step and not when it is queued, so frames drawn before it are
    // still checked as foreground frames. The second step, up to 90 frames later, does the same
    // for the way back.
    queue(0, [this] {
        background_ = true;
        view()->setInBackground(true);
    });
    queue(uniform(0, 90), [this] {
        background_ = false;
        view()->setInBackground(false);
    });
}

// With unasked false this answers the oldest request in the log not yet dealt with, and returns
// false if there is none. With unasked true it makes up an answer the game did not ask for, to see
// that it copes. The answer is queued up to 30 frames ahead.
bool Monkey::answerHost(bool unasked) {
    const auto& log = platform::NativeController::getCallLog();
    std::string name;
    std::vector<int> args;
    if (!unasked) {
        while (hostAnswered_ < log.size()) {
            // The index moves on as soon as a call is looked at, so calls that need no answer are
            // passed over once and not read again.
            const platform::HostCall& call = log[hostAnswered_++];
            if (call.name == "dispInterstitialAds" || call.name == "showColorPicker" || call.name == "pickGallery") {
                name = call.name;
                args = call.args;
                break;
            }
        }
        if (name.empty()) return false;
    } else {
        static const char* const names[] = {"dispInterstitialAds", "showColorPicker", "pickGallery"};
        name = names[uniform(0, 2)];
        args = {uniform(0, 1)};
    }
    const bool isCard = !args.empty() && args[0] != 0;
    const std::string flag = isCard ? "true" : "false";
    if (name == "dispInterstitialAds") {
        // Not recorded: the new game's deal line stands for it.
        queue(uniform(0, 30), [] { platform::HostCallbacks::adsDismiss(); });
    } else if (name == "showColorPicker") {
        // The colour is drawn when the step runs and noted just before the call, so the recording
        // holds the very values the game receives.
        queue(uniform(0, 30), [this, isCard, flag] {
            // Java shorts: the game keeps the low 8 bits.
            const int r = uniform(-400, 400), g = uniform(0, 255), b = uniform(0, 300);
            recorder_->noteCommand("host selectedColor " + flag + " " + std::to_string(r) + " " +
                                   std::to_string(g) + " " + std::to_string(b));
            platform::HostCallbacks::selectedColor(isCard, r, g, b);
        });
    } else if (chance(0.2)) {
        queue(uniform(0, 30), [this] {
            const bool outOfMemory = chance(0.5);
            recorder_->noteCommand(std::string("host pickGalleryError true ") + (outOfMemory ? "true" : "false"));
            platform::HostCallbacks::pickGalleryError(true, outOfMemory);
        });
    } else {
        queue(uniform(0, 30), [this, isCard, flag] {
            // As the desktop host does: the photo is prepared into the writable directory, its keys
            // are stored, then the game is told.
            const desktop::PreparedPhoto photo = desktop::PhotoPreparer::prepare(
                photoSource_, isCard, felt::FileService::shared().getWritablePath());
            // A photo that cannot be prepared counts as a failure of the episode, and the game is
            // told nothing.
            if (!photo.ok()) {
                fail("the photo could not be prepared from " + photoSource_);
                return;
            }
            auto& store = felt::KeyValueStore::shared();
            desktop::PhotoPreparer::store(photo, isCard, store);
            // Keys without a value are left out, and the others are noted before the line that
            // tells the game, in the order things happen here.
            for (const char* key : {"card_img_key", "back_img_key", "back_s_img_key"})
                if (!store.getString(key, "").empty())
                    recorder_->noteCommand(std::string("set ") + key + " string " + quoted(store.getString(key, "")));
            recorder_->noteCommand("host pickGalleryEnd " + flag);
            platform::HostCallbacks::pickGalleryEnd(isCard);
        });
    }
    return true;
}

void Monkey::restart() {
    queue(0, [this] {
        // If frames have passed since the table was at rest, advance has just checked again, so
        // the dump holds the present time of the clock. An event in between has cleared
        // checkedAtRest_, and then no model is kept.
        const json& g = lastDump_["game"];
        // At rest in play the saved game must come back as it was.
        if (checkedAtRest_ && !g.is_null() && g["moveStatus"] == "MOVE") leftAtRest_ = modelOf(g);
        view()->setInBackground(true);
        recorder_->noteRestart();
        // Tells run that this restart is already noted, and advance that no more steps belong to
        // this launch.
        restarting_ = true;
        Director::getInstance()->end();
    });
}

// Plays one step of a winning line. True means that a gesture was queued or a settle begun; false
// leaves the turn to another choice, as when a dialog is open or no winning line was found.
bool Monkey::guidedStep(MainScene& game) {
    if (game.getMoveStatus() != MOVE_STATUS::MOVE || !TableTargets::dialogs(&game).empty()) return false;
    if (!automation::isIdle()) {
        // The next step of the line is played from rest.
        settle();
        return true;
    }
    const std::optional<solver::Position> position = game.restingPosition();
    if (!position) return false;
    solver::Limits limits;
    // Bounds the time of one search. A position not proved winnable within it is treated like a
    // lost one, and a random action gets the turn.
    limits.maxNodes = 200'000;
    const solver::Result result = solver::solve(*position, limits);
    if (result.verdict != solver::Verdict::WINNABLE || result.line.empty()) return false;
    // Just the first step is used and the rest thrown away. Random events come between guided
    // steps, so the line is worked out anew from the table as it then stands.
    const solver::Step& step = result.line.front();
    // TOP and UNDER are the deck's two cards. For other spots the position tells which card lies
    // open there, and the table gives its sprite, or null if there is none.
    auto spotSprite = [&](const solver::Spot& spot) -> CardSprite* {
        if (spot.kind == solver::Spot::TOP) return game.getDeck()->getCard1();
        if (spot.kind == solver::Spot::UNDER) return game.getDeck()->getCard2();
        const std::optional<Card> card = position->openCard(spot);
        return card ? TableTargets::tableCard(&game, *card) : nullptr;
    };
    if (step.kind == solver::Step::DRAW) return tapControl(game, "draw");
    CardSprite* first = spotSprite(step.first);
    if (!first) return false;
    const std::optional<Vec2> from = TableTargets::cardPoint(&game, *first->getCard());
    if (!from) return false;
    // A King goes alone and needs a tap. Other steps take two cards, and the first is dragged onto
    // the second.
    if (step.kind == solver::Step::KING) {
        queueTap(*from);
        return true;
    }
    CardSprite* second = spotSprite(step.second);
    if (!second) return false;
    queueDrag(*from, TableTargets::centre(second), uniform(2, 8), false);
    return true;
}

void Monkey::choose() {
    MainScene* game = TableTargets::runningGame();
    const bool dialogOpen = game && !TableTargets::dialogs(game).empty();
    const auto& log = platform::NativeController::getCallLog();
    // True for calls that need no answer too. answerHost then passes over them and returns false,
    // and choose rolls again.
    const bool pending = log.size() > hostAnswered_;
    // A new game waits for the end of its advertisement with the table given up (no listeners, the
    // last card still awaited): the host closes it before anything else, as the phone's does.
    for (std::size_t i = hostAnswered_; i < log.size(); ++i)
        if (log[i].name == "dispInterstitialAds" && answerHost(false)) return;
    // Each choice: a weight, and an action that queues events (false when it cannot here).
    std::vector<std::pair<int, std::function<bool()>>> choices;
    // The actions hold this function's variables by reference, which works because they run before
    // choose returns. The steps they queue run later and therefore capture by value.
    auto add = [&](int weight, std::function<bool()> action) { choices.emplace_back(weight, std::move(action)); };
    if (game && !dialogOpen) {
        // With no dialog open, the game not yet won and no host call pending the weights add up to
        // 481, so about five rolls in six go to the guided step.
        if (options_.guided) add(400, [&] { return guidedStep(*game); });
        add(25, [&] { return tapCard(*game); });
        add(8, [&] { return dragCard(*game); });
        add(7, [&] { return tapControl(*game, "draw"); });
        add(5, [&] { return tapControl(*game, "undo"); });
        add(3, [&] { return tapControl(*game, "hint"); });
        add(2, [&] { return tapControl(*game, "pause"); });
        add(2, [&] { return tapControl(*game, "settings"); });
        add(2, [&] { return tapControl(*game, "themes"); });
        // A guided game is not given up; once it is won, the next one begins.
        if (!options_.guided) add(2, [&] { return tapControl(*game, "new"); });
        else if (game->getMoveStatus() == MOVE_STATUS::CLEAR) add(40, [&] { return tapControl(*game, "new"); });
    }
    // An open dialog replaces the table's choices. Its 60 stands against 27 for the actions below,
    // so some touches and keys still reach the game past useDialog.
    if (game && dialogOpen) add(60, [&] { return useDialog(*game); });
    add(5, [&] {
        randomTouch();
        return true;
    });
    add(1, [&] {
        twoFingers();
        return true;
    });
    add(3, [&] {
        pressKey();
        return true;
    });
    add(2, [&] {
        goToBackground();
        return true;
    });
    if (pending) add(15, [&] { return answerHost(false); });
    add(1, [&] { return answerHost(true); });
    add(1, [&] {
        restart();
        return true;
    });
    add(8, [&] {
        waitFrames_ = uniform(1, 40);
        return true;
    });
    add(6, [&] {
        settle();
        return true;
    });

    // The weights are laid end to end and the roll falls into one of them. In an unguided game a
    // roll of 30 is past tapCard's 25, leaves 5, and 5 is below 8, so dragCard is taken.
    int total = 0;
    for (const auto& [weight, action] : choices) total += weight;
    // An action that could not be done costs one attempt and a new roll follows. The bound keeps
    // the loop from running on when the rolls keep hitting such actions.
    for (int attempt = 0; attempt < 20; ++attempt) {
        int roll = uniform(0, total - 1);
        for (auto& [weight, action] : choices) {
            if (roll < weight) {
                if (action()) return;
                break;
            }
            roll -= weight;
        }
    }
    waitFrames_ = 1;  // nothing could be done here: let a frame pass
}

}  // namespace soak
