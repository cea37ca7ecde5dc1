// The game scene's hints and its way back: the Hint command (the tableau's hint, or with "Hints lead
// to a win" on the first step of a winning line from the WinningHint search), the pulse of the draw
// button, the no-way-back notice and its "Take me back", which undoes to the last winnable position.
// The rest of the scene is in MainScene.cpp.
#include "scene/MainScene.h"

#include <algorithm>

#include "felt/action/Actions.h"
#include "felt/ui/Button.h"
#include "solver/WinningHint.h"
#include "stock/Deck.h"
#include "tableau/Pyramid.h"
#include "ui/NoWayBackNotice.h"

// ----------------------------------------------------------------------------------------------
// Hint
// ----------------------------------------------------------------------------------------------

void MainScene::onHintCommand() {
    if (!isPlaying(moveStatus)) return;
    if (!winningHint) {
        showOrdinaryHint();
        return;
    }
    // The answer is for the table at rest: asked while cards move, it comes once they have settled.
    winningHint->ask([this](const solver::HintAnswer& answer) { showWinningHint(answer); });
}

void MainScene::showOrdinaryHint() {
    winningHintShown = false;
    if (pyramid->hint(deck.get())) {
        moveStatus = MOVE_STATUS::HINT;
        shownHint = ShownHint::CARDS;
        return;
    }
    // Nothing in the tableau: draw attention to the stock.
    pulseDrawButton();
}

void MainScene::pulseDrawButton() {
    if (!drawMenuItem) return;
    shownHint = ShownHint::DRAW;
    drawMenuItem->stopAllActions();
    drawMenuItem->runAction(felt::Sequence::create(
        felt::ScaleTo::create(0.2f, 1.25f), felt::ScaleTo::create(0.2f, scaleX, scaleY),
        felt::ScaleTo::create(0.2f, 1.25f), felt::ScaleTo::create(0.2f, scaleX, scaleY)));
}

void MainScene::showWinningHint(const solver::HintAnswer& answer) {
    if (!isPlaying(moveStatus)) return;
    if (answer.verdict == solver::Verdict::WINNABLE && answer.step) {
        const solver::Step& step = *answer.step;
        if (step.kind == solver::Step::DRAW) {
            pyramid->clearTint();
            pulseDrawButton();
            winningHintShown = true;
            return;
        }
        auto spriteAt = [this](const solver::Spot& spot) -> CardSprite* {
            switch (spot.kind) {
                case solver::Spot::TOP:
                    return deck->getCard1();
                case solver::Spot::UNDER:
                    return deck->getCard2();
                case solver::Spot::TABLEAU:
                    break;
            }
            const auto& rows = pyramid->getRows();
            if (spot.y < 0 || spot.y >= static_cast<int>(rows.size())) return nullptr;
            return rows[spot.y].isValid(spot.x) ? rows[spot.y].getSprite(spot.x) : nullptr;
        };
        std::vector<CardSprite*> cards{spriteAt(step.first)};
        if (step.kind == solver::Step::PAIR) cards.push_back(spriteAt(step.second));
        const bool allThere = std::find(cards.begin(), cards.end(), nullptr) == cards.end();
        if (allThere && pyramid->hintCards(cards)) {
            moveStatus = MOVE_STATUS::HINT;
            shownHint = ShownHint::CARDS;
            winningHintShown = true;
            return;
        }
        // The line does not fit the table (it cannot, while the solver's rules are the game's): the
        // ordinary hint still helps.
    } else if (answer.verdict == solver::Verdict::NOT_WINNABLE) {
        // Said in the warning's words, with its way back when the warning knows one (counted from
        // here: the player may have played on since the warning).
        int undos = lossUndos.value_or(-1);
        if (wayBackTo && history.size() > *wayBackTo) undos = static_cast<int>(history.size() - *wayBackTo);
        showNoWayBack(undos, wayBackTo);
    }
    showOrdinaryHint();
}

void MainScene::endHint() {
    shownHint = ShownHint::NONE;
    if (winningHint) winningHint->forget();
    stopTakingBack();
}

void MainScene::stopTakingBack() {
    if (!takeBackAction) return;
    stopAction(takeBackAction.get());
    takeBackAction = nullptr;
}

void MainScene::setWinningHints(bool on) {
    if (!on) {
        winningHint.reset();
        return;
    }
    if (winningHint) return;
    winningHint = std::make_unique<solver::WinningHint>(*this);
    winningHint->positionChanged();
}

// ----------------------------------------------------------------------------------------------
// The no-way-back notice and its way back
// ----------------------------------------------------------------------------------------------

void MainScene::showNoWayBack(int undos, std::optional<std::size_t> backTo) {
    if (auto* open = dynamic_cast<NoWayBackNotice*>(getChildByTag(NoWayBackNotice::TAG))) open->close();
    std::function<void()> takeBack;
    if (undos > 0 && backTo) takeBack = [this, depth = *backTo] { takeMeBack(depth); };
    if (NoWayBackNotice* notice = NoWayBackNotice::create(language, undos, std::move(takeBack)))
        addChild(notice, NoWayBackNotice::Z_ORDER, NoWayBackNotice::TAG);
}

void MainScene::countWayBack() {
    auto* notice = dynamic_cast<NoWayBackNotice*>(getChildByTag(NoWayBackNotice::TAG));
    if (!notice || !notice->getTakeBackButton() || !wayBackTo || history.size() <= *wayBackTo) return;
    notice->setUndos(static_cast<int>(history.size() - *wayBackTo));
}

void MainScene::takeMeBack(std::size_t depth) {
    if (!isPlaying(moveStatus) || history.size() <= depth) return;
    stopTakingBack();
    // A card chosen or a hint shown would hold the undos back: they end as a tap elsewhere ends them.
    endSelection();
    takeBackDepth = depth;
    // Each undo waits, as a pressed Undo would, until the one before lets it start; the action runs
    // until the history is back at `depth` (an action, so the table is not at rest meanwhile).
    felt::Action* steps = felt::RepeatForever::create(felt::Sequence::create(
        felt::CallFunc::create([this] {
            if (!isPlaying(moveStatus) || history.size() <= takeBackDepth || !history.canUndo()) {
                stopTakingBack();
                return;
            }
            if (!isAnimation()) onUndoCommand();
        }),
        felt::DelayTime::create(moveSpeed)));
    takeBackAction = steps;
    runAction(steps);
}
