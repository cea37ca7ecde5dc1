/*
 * Runs a game under a script, gives a game that a person plays a fixed deal and a recorder, and
 * tells when the game has come to rest. runScript reads the script, then the deal, then opens the
 * recording, and passes what it got to ScriptRunner. PlayHooks splits similar work into prepare,
 * apply and finish, called in that order, because the game runs between the last two. isIdle first
 * lets awaitWorkers and workersBusy settle the other threads, then weighs the running actions and
 * the state of the game.
 */
#include "desktop/automation/Automation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/GameApp.h"
#include "app/NativeController.h"
#include "desktop/automation/DealFile.h"
#include "desktop/automation/GameRecorder.h"
#include "desktop/automation/ScriptParser.h"
#include "desktop/automation/ScriptRunner.h"
#include "desktop/automation/TableTargets.h"
#include "desktop/automation/TerminalText.h"
#include "felt/action/ActionManager.h"
#include "felt/core/Application.h"
#include "felt/core/Director.h"
#include "felt/io/FileService.h"
#include "felt/scene/RenderTexture.h"
#include "felt/scene/Scene.h"
#include "scene/MainScene.h"
#include "solver/WinnabilityWatcher.h"
#include "solver/WinningHint.h"
#include "ui/CreatePhotoCard.h"
#include "ui/TimedNotice.h"

namespace automation {

void giveWayToDeal() {
    auto& files = felt::FileService::shared();
    const std::string path = MainScene::savedGamePath();
    if (files.isFileExist(path)) files.removeFile(path);
}

namespace {

// The actions that only close a panel that closes by itself: the timer of a notice (on its content)
// and the composer's wait after it has saved (on itself). Paused targets are not counted as active
// either way.
std::size_t closingTimers(felt::Node* node, const felt::ActionManager& actions) {
    // The node passed in is not tested itself, only its descendants. The walk also goes on below a
    // panel that matched, so a timed panel nested in another is counted too.
    std::size_t count = 0;
    for (felt::Node* child : node->getChildren()) {
        felt::Node* timed = nullptr;
        // A composer whose save is pending is left out, so actions on it still count as work in
        // isIdle.
        if (auto* notice = dynamic_cast<TimedNotice*>(child))
            timed = notice->getContent();
        else if (auto* composer = dynamic_cast<CreatePhotoCard*>(child); composer && !composer->isSavePending())
            timed = composer;
        if (timed && !actions.isTargetPaused(timed)) count += actions.getNumberOfRunningActionsInTarget(timed);
        count += closingTimers(child, actions);
    }
    return count;
}

}  // namespace

bool workersBusy() {
    // Saves are asked about before the game is looked up, so one counts as busy even when no game
    // is running.
    if (felt::RenderTexture::hasUnansweredSaves()) return true;
    const MainScene* game = TableTargets::runningGame();
    const solver::WinnabilityWatcher* watcher = game ? game->getWinnabilityWatcher() : nullptr;
    const solver::WinningHint* hint = game ? game->getWinningHint() : nullptr;
    return (watcher && watcher->isBusy()) || (hint && hint->isBusy());
}

bool awaitWorkers(std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers all the waits. With a limit of 60 s, a save that takes 10 s leaves the
    // searches 50 s together. left() stops at zero, so a late step asks for 0 ms and not for a
    // negative time.
    const Clock::time_point end = Clock::now() + limit;
    auto left = [&end] {
        return std::max(std::chrono::milliseconds(0),
                        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()));
    };
    if (!felt::RenderTexture::waitForSaves(left())) return false;
    const MainScene* game = TableTargets::runningGame();
    const solver::WinnabilityWatcher* watcher = game ? game->getWinnabilityWatcher() : nullptr;
    if (watcher && !watcher->waitForSearch(left())) return false;
    const solver::WinningHint* hint = game ? game->getWinningHint() : nullptr;
    return !hint || hint->waitForSearch(left());
}

bool isIdle() {
    awaitWorkers();
    // Asked again even after a successful wait: an answer that is found but still queued counts as
    // busy, and it can change the game in the next frame.
    if (workersBusy()) return false;
    felt::Director* director = felt::Director::getInstance();
    // A stopped loop (the background) runs nothing: nothing will change until the foreground.
    if (!director->isAnimating()) return true;
    const felt::ActionManager& actions = *director->getActionManager();
    felt::Scene* scene = director->getRunningScene();
    const std::size_t timers = scene ? closingTimers(scene, actions) : 0;
    // Compares totals instead of skipping the timers one by one. A notice with one timer gives 1 >
    // 1, which is at rest; one more action elsewhere gives 2 > 1, which is not.
    if (actions.getNumberOfActiveActions() > timers) return false;
    const MainScene* game = TableTargets::runningGame();
    // Without a running game, the actions alone decide.
    return !game || (!game->getAnimationCard() && !game->isMoveAnimating());
}

int runScript(const ScriptOptions& options) {
    ParsedScript script = ScriptParser::parseFile(options.script);
    if (!script.error.empty()) {
        std::fprintf(stderr, "%s\n", printable(script.error).c_str());
        return 2;
    }
    ScriptRunner::Options run;
    run.fileName = ScriptParser::displayName(options.script);
    run.headless = options.headless;
    run.daily = options.daily;
    if (!options.deal.empty()) {
        DealFile::Result deal = DealFile::read(options.deal);
        if (!deal.error.empty()) {
            std::fprintf(stderr, "%s\n", printable(deal.error).c_str());
            return 2;
        }
        run.deal = std::move(deal.cards);
    } else if (options.dealCards) {
        run.deal = *options.dealCards;
    }
    // Opened after the script and the deal were accepted, because opening truncates the file: a
    // mistake in either leaves an earlier recording as it was.
    std::unique_ptr<GameRecorder> recorder;
    if (!options.record.empty()) {
        std::string error;
        recorder = GameRecorder::open(options.record, error);
        if (!recorder) {
            std::fprintf(stderr, "%s\n", printable(error).c_str());
            return 2;
        }
        // The runner only borrows the recorder. It is a temporary that is gone before finish()
        // closes the file below.
        run.recorder = recorder.get();
    }

    // Host requests are only logged (the dump's host-log); the script gives the answers. The same
    // script then behaves the same in a window and headless.
    platform::Host* host = platform::NativeController::getHost();
    if (!options.keepHost) platform::NativeController::setHost(nullptr);
    platform::NativeController::clearCallLog();
    int code = ScriptRunner(std::move(script.commands), std::move(run)).run();
    // Puts back the host that was installed before the run; with keepHost this sets the same one
    // again.
    platform::NativeController::setHost(host);

    // Finished here and not left to the destructor, which would drop the result. A recording that
    // failed turns status 0 into 1 but leaves the script's own failure status alone.
    if (recorder && !recorder->finish()) {
        std::fprintf(stderr, "%s: the recording could not be written in full\n", printable(options.record).c_str());
        if (code == 0) code = 1;
    }
    return code;
}

// Defined here because the header only declares GameRecorder, and unique_ptr needs the complete
// type to destroy it.
PlayHooks::PlayHooks() = default;
PlayHooks::~PlayHooks() = default;

bool PlayHooks::prepare(const std::string& dealPath, const std::string& recordPath, std::string& error) {
    if (!dealPath.empty()) {
        DealFile::Result deal = DealFile::read(dealPath);
        if (!deal.error.empty()) {
            error = deal.error;
            return false;
        }
        deal_ = std::move(deal.cards);
    }
    // Comes after the deal for the same reason as in runScript: a bad deal must not cost an
    // existing recording.
    if (!recordPath.empty()) {
        recorder_ = GameRecorder::open(recordPath, error);
        if (!recorder_) return false;
    }
    return true;
}

void PlayHooks::apply(GameApp& app, felt::RunOptions& options) {
    if (deal_) {
        giveWayToDeal();
        app.setFirstDeal(*deal_);
    }
    if (recorder_) {
        // The hook already in the options becomes the recorder's `next`, so both run. The new hook
        // holds a plain pointer to the recorder, so this object must outlive the run.
        options.beforeFrame = recorder_->frameHook(std::move(options.beforeFrame));
        // Frames of exactly 1/60 s, as the replay will run them.
        options.fixedStep = true;
    }
}

bool PlayHooks::finish() {
    // Without a recorder there is nothing to lose, which counts as success.
    return !recorder_ || recorder_->finish();
}

}  // namespace automation
