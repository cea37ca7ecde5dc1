// Seeded random games played through the scene's touch handlers and buttons: taps (with the choice
// among highlighted partners, and cancelled touches), drops on partners and on other cards, draws,
// undos, hints and pauses, sometimes started before the table has come to rest. The moves are chosen
// from the model (uncovered cards, shown waste cards, their partners). At every rest the table must be
// consistent (SceneFixture::checkRest); every undo must give back exactly the table from before its
// move; a dead-end dialog must mean a dead end; the saved game written at the end passes the check
// of a restore; and undoing everything must give back the deal.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "felt/io/KeyValueStore.h"
#include "game/scene/SceneFixture.h"
#include "scene/SavedGame.h"
#include "ui/MsgDlg.h"

namespace {

constexpr int kGames = 1000;
constexpr int kSteps = 100;
// Animations are stepped in 0.1 s frames (actions carry the overshoot into their next step).
constexpr float kBigFrame = 0.1f;
const felt::Vec2 kEmptyTable{40, 650};

class ScenePlayoutTest : public scenetest::SceneFixture {
protected:
    std::mt19937 rng;

    int roll(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    std::vector<CardSprite*> openCards() const {
        std::vector<CardSprite*> open;
        for (const auto& entry : game->getPyramid()->getActiveCards())
            if (entry->sprite) open.push_back(entry->sprite);
        for (CardSprite* sprite : {game->getDeck()->getCard1(), game->getDeck()->getCard2()})
            if (sprite) open.push_back(sprite);
        return open;
    }
    static bool pairs(const CardSprite* a, const CardSprite* b) {
        return a != b && a->getCard()->number + b->getCard()->number == 13;
    }
    // The dead end as the game defines it: no King and no pair among the uncovered cards, and no
    // card still in the stock or the waste that is a King or completes 13 with an uncovered card.
    bool deadEnd() const {
        std::vector<int> numbers;
        for (const auto& entry : game->getPyramid()->getActiveCards())
            numbers.push_back(entry->sprite->getCard()->number);
        auto playable = [&](int n) {
            return n == 13 || std::find(numbers.begin(), numbers.end(), 13 - n) != numbers.end();
        };
        for (int n : numbers)
            if (playable(n)) return false;
        for (const auto& entry : game->getDeck()->getStack())
            if (entry.valid && playable(entry.card.number)) return false;
        return true;
    }
    MsgDlg* dialog() const { return dynamic_cast<MsgDlg*>(game->getChildByTag(MainScene::MSG_DLG_TAG)); }

    void release(felt::Vec2 point) {
        if (roll(10) == 0) {
            view()->touchCancelled(1, point);  // played exactly as a release
        } else {
            view()->touchEnded(1, point);
        }
        frames(1);
    }
    void touch(felt::Vec2 point) {
        view()->touchBegan(1, point);
        frames(1);
        release(point);
    }
    void dragTo(felt::Vec2 from, felt::Vec2 to) {
        view()->touchBegan(1, from);
        frames(1);
        for (int i = 1; i <= 3; ++i) {
            view()->touchMoved(1, from + (to - from) * (i / 3.0f));
            frames(1);
        }
        release(to);
    }

    // One random action; answers a short description for the failure messages.
    std::string act() {
        const MOVE_STATUS status = game->getMoveStatus();
        if (status == MOVE_STATUS::TINT) {
            const auto& candidates = game->getPyramid()->getCandidates();
            const int choice = roll(10);
            if (choice < 6 && !candidates.empty()) {
                CardSprite* partner = candidates[roll(static_cast<int>(candidates.size()))].get();
                const std::string name = scenetest::faceName(*partner->getCard());  // chosen, it goes away
                touch(partner->getPosition());
                return "choose " + name;
            }
            if (choice < 9) {
                touch(kEmptyTable);
                return "choose nothing";
            }
            tapDraw();
            return "draw during a choice";
        }
        const std::vector<CardSprite*> open = openCards();
        const int kind = roll(100);
        if (kind < 45) {
            // A move that takes cards: a King, or a card and one of its partners, by tap or by drop.
            std::vector<std::pair<CardSprite*, CardSprite*>> moves;
            for (CardSprite* card : open) {
                if (card->getCard()->number == 13) moves.emplace_back(card, nullptr);
                for (CardSprite* other : open)
                    if (pairs(card, other)) moves.emplace_back(card, other);
            }
            if (!moves.empty()) {
                auto [card, partner] = moves[roll(static_cast<int>(moves.size()))];
                const std::string name = scenetest::faceName(*card->getCard());
                if (!partner || roll(2) == 0) {
                    touch(card->getPosition());
                    return "tap " + name;
                }
                // Named first: the pair leaves the table, and the partner may be gone after the drop.
                const std::string partnerName = scenetest::faceName(*partner->getCard());
                dragTo(card->getPosition(), partner->getPosition());
                return "drag " + name + " onto " + partnerName;
            }
        }
        if (kind < 55 && !open.empty()) {
            CardSprite* card = open[roll(static_cast<int>(open.size()))];
            const std::string name = scenetest::faceName(*card->getCard());  // a King tapped goes away
            touch(card->getPosition());
            return "tap " + name;
        }
        if (kind < 62 && !open.empty()) {
            // A drop that makes no pair: on another card, or on the empty table.
            CardSprite* card = open[roll(static_cast<int>(open.size()))];
            CardSprite* onto = open[roll(static_cast<int>(open.size()))];
            const bool onCard = onto != card && !pairs(card, onto);
            const std::string what =
                "drop " + scenetest::faceName(*card->getCard()) + " on " +
                (onCard ? scenetest::faceName(*onto->getCard()) : std::string("the table"));
            dragTo(card->getPosition(),
                   onCard ? onto->getPosition() : card->getPosition() + felt::Vec2(0, 90));
            return what;
        }
        if (kind < 80) {
            tapDraw();
            return "draw";
        }
        if (kind < 95) {
            tapUndo();
            return "undo";
        }
        if (kind < 98) {
            tapHint();
            return "hint";
        }
        tapPause();
        return "pause";
    }

    void settle() { idle(2000, kBigFrame); }

    void playGame(std::uint32_t seed) {
        rng.seed(seed);
        auto& store = felt::KeyValueStore::shared();
        store.setBool("flipKey", roll(2) == 0);
        store.setFloat("speedKey", roll(2) == 0 ? 0.07f : 0.3f);
        std::vector<Card> deal = scenetest::packDeal();
        std::shuffle(deal.begin(), deal.end(), rng);
        for (std::size_t i = 0; i < deal.size(); ++i)
            deal[i].status = i < 28 ? Card::OPENED : Card::NOT_OPENED;
        start(deal, false);
        settle();
        const std::string dealt = dump();
        checkRest("the deal");

        // The table before every recorded move still on the history; empty when the move was started
        // before the table had come to rest (its "before" is not a resting table).
        std::vector<std::string> before;
        bool atRest = true;
        for (int step = 0; step < kSteps && !HasFailure(); ++step) {
            const std::string table = atRest ? dump() : std::string();
            const std::size_t recorded = game->historyRef().size();
            const std::string what = act();
            const std::string where =
                "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " + what;
            const std::size_t now = game->historyRef().size();
            const bool undid = now < recorded;
            if (now > recorded) before.push_back(table);

            atRest = undid || roll(10) != 0;  // an undo is always awaited before it is compared
            if (!atRest) {
                frames(roll(8));
                continue;
            }
            settle();
            if (game->getMoveStatus() == MOVE_STATUS::CLEAR) return;  // a win cannot be undone
            checkRest(where);
            if (undid) {
                ASSERT_FALSE(before.empty()) << where;
                if (!before.back().empty()) {
                    EXPECT_EQ(dump(), before.back()) << where;
                }
                before.pop_back();
            }
            if (dialog()) {
                EXPECT_TRUE(deadEnd()) << where << ": the dead-end dialog with a move left";
                view()->keyReleased(felt::KeyCode::BACK);  // closes it; play goes on
                frames(1);
                EXPECT_EQ(dialog(), nullptr) << where;
            } else if (game->getDeck()->getCardCount() == 0 && now > recorded && deadEnd()) {
                ADD_FAILURE() << where << ": a dead end without the dialog";
            }
        }
        if (HasFailure()) return;

        settle();
        if (seed % 4 == 0) {
            // Whatever the game went through, the file it writes passes the check made before a restore.
            game->saveCardsInfo();
            std::string reason;
            EXPECT_TRUE(SavedGame::isValid(savedGame(), &reason)) << "seed " << seed << ": " << reason;
            felt::FileService::shared().removeFile(MainScene::savedGamePath());  // the next game is dealt
        }
        if (dialog()) view()->keyReleased(felt::KeyCode::BACK);
        if (game->getMoveStatus() == MOVE_STATUS::TINT) touch(kEmptyTable);  // undo waits for the choice
        for (int undo = 0; game->historyRef().canUndo() && undo < 2 * kSteps; ++undo) {
            tapUndo();
            settle();
        }
        checkRest("seed " + std::to_string(seed) + " all undone");
        EXPECT_FALSE(game->historyRef().canUndo());
        EXPECT_EQ(dump(), dealt) << "seed " << seed;
        EXPECT_EQ(cardSprites(), 28);
    }
};

TEST_F(ScenePlayoutTest, RandomGamesUndoneToTheDeal) {
    for (int game = 0; game < kGames && !HasFailure(); ++game) playGame(static_cast<std::uint32_t>(game));
}

}  // namespace
