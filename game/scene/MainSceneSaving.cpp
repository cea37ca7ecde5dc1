// The game scene's saved game: written at every rest of the table after a change and on leaving,
// read once at a launch (checked first: nothing of a damaged file is applied), and the no-way-back
// warning's watcher fed with every change of the position. The file itself is SavedGameFile's. The
// rest of the scene is in MainScene.cpp.
#include "scene/MainScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <random>
#include <string>
#include "felt/action/ActionManager.h"
#include "felt/core/Director.h"
#include "felt/event/EventDispatcher.h"
#include "felt/scene/Label.h"
#include "scene/SavedGame.h"
#include "solver/DailyDeal.h"
#include "solver/WinnabilityWatcher.h"
#include "solver/WinningHint.h"
#include "stock/Deck.h"
#include "store/RankingUtil.h"
#include "store/SavedGameFile.h"
#include "tableau/Pyramid.h"
#include "ui/MenuIconText.h"
#include "ui/NoWayBackNotice.h"

using felt::Director;

namespace {

const char* const kAutosaveKey = "autosave";
// The day of a deal of the day ("YYYY-MM-DD"); absent for every other deal.
const char* const kDailyKey = "daily";

}  // namespace

// ----------------------------------------------------------------------------------------------
// Saved game
// ----------------------------------------------------------------------------------------------

void MainScene::setWinnabilityWarning(bool on) {
    auto closeNotice = [this] {
        if (auto* notice = dynamic_cast<NoWayBackNotice*>(getChildByTag(NoWayBackNotice::TAG)))
            notice->close();
    };
    if (!on) {
        watcher.reset();
        lossUndos.reset();
        wayBackTo.reset();
        closeNotice();
        return;
    }
    if (watcher) return;
    watcher = std::make_unique<solver::WinnabilityWatcher>(
        *this, [this, closeNotice](const std::optional<solver::LossReport>& report) {
            closeNotice();
            lossUndos.reset();
            wayBackTo.reset();
            if (!report) return;
            const int undos = report->fromDeal ? 0 : report->undos.value_or(-1);
            lossUndos = undos;
            if (undos > 0 && static_cast<std::size_t>(undos) <= report->moves)
                wayBackTo = report->moves - static_cast<std::size_t>(undos);
            showNoWayBack(undos, wayBackTo);
        });
    watcher->positionChanged();
}

std::optional<solver::Position> MainScene::restingPosition() const {
    if (moveStatus == MOVE_STATUS::NONE || moveAnimating || !pyramid || !deck) return std::nullopt;
    return solver::Position::fromTable(*pyramid, *deck, dealOrder);
}

void MainScene::watchPosition() {
    if (watcher) watcher->positionChanged();
    if (winningHint) winningHint->positionChanged();
    countWayBack();
}

std::string MainScene::savedGamePath() {
    return SavedGameFile::path();
}

void MainScene::removeSavedGame() {
    SavedGameFile::remove();
    unsavedChange = false;
    unschedule(kAutosaveKey);
}

void MainScene::settleAnimations() {
    // A move in flight has its record written and its cards taken out of the bookkeeping, but its
    // partner is still on the table until the flight ends. Saved like that, an undo after the restore
    // would put the partner down twice: finish what is running first (at most ten seconds of it).
    felt::ActionManager* actions = Director::getInstance()->getActionManager();
    for (int step = 0; step < 600 && (moveAnimating || getNumberOfRunningActions() > 0); ++step)
        actions->update(1.0f / 60);
}

void MainScene::saveCardsInfo() {
    if (moveStatus == MOVE_STATUS::CLEAR) return;
    settleAnimations();
    if (moveStatus == MOVE_STATUS::CLEAR) return;  // the settled move took the apex
    VariantMap map;
    pyramid->save(map, "p");
    deck->save(map, "d");
    map["time"] = time;
    VariantList backup;
    backup.reserve(dealOrder.size());
    for (const Card& card : dealOrder) {
        VariantMap entry;
        card.getValueMap(entry);
        backup.emplace_back(std::move(entry));
    }
    map["backup"] = std::move(backup);
    map["cleared"] = moveStatus == MOVE_STATUS::CLEAR;
    map["c_index"] = rankIndex;
    map["b_retry"] = isRetry;
    if (dailyDay) map[kDailyKey] = dailyDay->text();
    bool saved;
    {
        const History::Lent moves(history, map, "h");  // written in place: no copy of 5,000 maps
        saved = SavedGameFile::write(map);
    }
    // A failed write leaves the file before it whole; the next rest or leave tries again.
    if (saved) {
        unsavedChange = false;
        unschedule(kAutosaveKey);
    }
}

void MainScene::noteUnsavedChange() {
    unsavedChange = true;
    schedule([this](float) { saveWhenAtRest(); }, 0, kAutosaveKey);
}

void MainScene::saveWhenAtRest() {
    if (!unsavedChange || !isPlaying(moveStatus)) {
        unschedule(kAutosaveKey);
        return;
    }
    // At rest as a save sees it: no move, draw or undo in flight, nothing pending on the layer (the
    // draw that follows a played top waste card).
    if (moveAnimating || getNumberOfRunningActions() > 0) return;
    saveCardsInfo();
    // A write that failed is not tried again every frame: the next change or leave tries.
    unsavedChange = false;
    unschedule(kAutosaveKey);
}

bool MainScene::resumeSavedGame() {
    if (!SavedGameFile::exists()) return false;
    // A restore that fails must leave this scene as it was built.
    const bool retryScene = isRetry;
    const std::vector<Card> keptDeal = dealOrder;
    if (restoreGame(SavedGameFile::read())) {
        // Counted when it was first played; a game saved before its first action is not yet.
        playCounted = time > 0 || history.canUndo();
        // A won game is shown once more and is over.
        if (moveStatus == MOVE_STATUS::CLEAR) removeSavedGame();
        return true;
    }
    discardRestoredCards();
    isRetry = retryScene;
    dealOrder = keptDeal;
    cards = keptDeal;
    // Kept for a look, out of the way of the next save.
    const std::string aside = SavedGameFile::setAside();
    std::string message =
        "tavolin8: the saved game cannot be resumed (" + restoreRefusal + "); a new game is dealt";
    if (!aside.empty()) message += " (the file is kept as " + aside + ")";
    std::fprintf(stderr, "%s\n", message.c_str());
    return false;
}

bool MainScene::restoreGame(VariantMap map) {
    // Nothing of a damaged file is applied: the whole file is checked first.
    restoreRefusal.clear();
    if (!SavedGame::isValid(map, &restoreRefusal)) return false;

    time = map.at("time").asFloat();
    if (timeLabel) timeLabel->setString(RankingUtil::getTimeStr(time));
    isRetry = map.at("b_retry").asBool();
    dailyDay.reset();
    // A day that does not read as one, or whose deal is not these cards, only loses the game its
    // day: it plays on as any deal.
    if (const auto daily = map.find(kDailyKey); daily != map.end() && daily->second.getType() == Variant::Type::STRING)
        dailyDay = CalendarDay::parse(daily->second.asString());
    moveStatus = MOVE_STATUS::MOVE;
    if (!pyramid->restore(this, map, "p")) {
        restoreRefusal = "the pyramid cannot be rebuilt";
        return false;
    }
    dealOrder.clear();
    for (const Variant& entry : map.at("backup").asValueVector()) dealOrder.emplace_back(entry.asValueMap());
    // Only the day's own cards are the day's deal.
    if (dailyDay) {
        const std::optional<solver::DailyDeal> daily = solver::dailyDeal(*dailyDay);
        const auto same = [](const Card& a, const Card& b) { return a.isSame(b); };
        if (!daily || !std::equal(dealOrder.begin(), dealOrder.end(), daily->deal.begin(), daily->deal.end(), same))
            dailyDay.reset();
    }
    stockShown = true;
    if (!deck->restore(map, "d")) {
        restoreRefusal = "the stock cannot be rebuilt";
        return false;
    }

    auto cleared = map.find("cleared");
    if (cleared != map.end() && cleared->second.asBool()) {
        rankIndex = map.at("c_index").asInt();
        unscheduleUpdate();
        moveStatus = MOVE_STATUS::CLEAR;
        Director::getInstance()->getEventDispatcher()->removeListenersForTarget(this);
        enableUndoMenu(false);
        if (hintMenu) hintMenu->setEnabled(false);
        dispCleared(true);
        return true;
    }
    history.restore(std::move(map), "h");
    enableUndoMenu(history.canUndo());
    if (hintMenu) hintMenu->setEnabled(true);
    return true;
}

void MainScene::discardRestoredCards() {
    // A restore that stopped half way may have placed cards; none may stay under the new deal.
    dailyDay.reset();
    if (pyramid) pyramid->removeAllCards();
    if (deck) deck->removeAllCardsNoAnimation();
    history.clear();
    time = 0;
    rankIndex = -1;
    moveStatus = MOVE_STATUS::NONE;
    if (timeLabel) timeLabel->setString(RankingUtil::getTimeStr(time));
}
