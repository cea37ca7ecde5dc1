// A seeded random player on the game scene, shared by the random-game tests: taps (with the choice
// among highlighted partners, and cancelled touches), drops on partners and on other cards, draws,
// undos, hints and pauses, sometimes started before the table has come to rest. The moves are chosen
// from the model (uncovered cards, shown waste cards, their partners); how often each kind comes is
// the caller's mix. Also the dead end as the game defines it, for checking the dialog.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "felt/io/KeyValueStore.h"
#include "game/scene/SceneFixture.h"
#include "ui/MsgDlg.h"

namespace scenetest {

// How often each kind of random action comes, in parts of their sum. A move that takes cards falls back
// to a tap when there is none; the order of the kinds is fixed.
struct Mix {
    int move = 45;  // a King, or a card and a partner, by tap or by drop
    int tap = 10;   // any uncovered card or shown waste card
    int drop = 7;   // a drop that makes no pair
    int draw = 18;
    int undo = 15;
    int hint = 3;
    int pause = 2;
};

class RandomPlay : public SceneFixture {
protected:
    // Animations are stepped in 0.1 s frames (actions carry the overshoot into their next step).
    static constexpr float kBigFrame = 0.1f;
    static inline const felt::Vec2 kEmptyTable{40, 650};

    std::mt19937 rng;

    int roll(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    // Seeds the player, sets the flip and speed settings at random and deals a shuffled game.
    std::vector<Card> seededDeal(std::uint32_t seed) {
        rng.seed(seed);
        auto& store = felt::KeyValueStore::shared();
        store.setBool("flipKey", roll(2) == 0);
        store.setFloat("speedKey", roll(2) == 0 ? 0.07f : 0.3f);
        return shuffledDeal();
    }
    std::vector<Card> shuffledDeal() {
        std::vector<Card> deal = packDeal();
        std::shuffle(deal.begin(), deal.end(), rng);
        for (std::size_t i = 0; i < deal.size(); ++i)
            deal[i].status = i < 28 ? Card::OPENED : Card::NOT_OPENED;
        return deal;
    }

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
    // The moves that take cards: a King alone (no partner), or a card and one of its partners.
    std::vector<std::pair<CardSprite*, CardSprite*>> takingMoves() const {
        const std::vector<CardSprite*> open = openCards();
        std::vector<std::pair<CardSprite*, CardSprite*>> moves;
        for (CardSprite* card : open) {
            if (card->getCard()->number == 13) moves.emplace_back(card, nullptr);
            for (CardSprite* other : open)
                if (pairs(card, other)) moves.emplace_back(card, other);
        }
        return moves;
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

    // Plays a move that takes cards, by tap or by drop; false when there is none.
    bool takeCards(std::string& what) {
        const auto moves = takingMoves();
        if (moves.empty()) return false;
        auto [card, partner] = moves[roll(static_cast<int>(moves.size()))];
        const std::string name = faceName(*card->getCard());
        if (!partner || roll(2) == 0) {
            touch(card->getPosition());
            what = "tap " + name;
            return true;
        }
        // Named first: the pair leaves the table, and the partner may be gone after the drop.
        const std::string partnerName = faceName(*partner->getCard());
        dragTo(card->getPosition(), partner->getPosition());
        what = "drag " + name + " onto " + partnerName;
        return true;
    }

    // One random action; answers a short description for the failure messages.
    std::string act(const Mix& mix = Mix()) {
        const MOVE_STATUS status = game->getMoveStatus();
        if (status == MOVE_STATUS::TINT) {
            const auto& candidates = game->getPyramid()->getCandidates();
            const int choice = roll(10);
            if (choice < 6 && !candidates.empty()) {
                CardSprite* partner = candidates[roll(static_cast<int>(candidates.size()))].get();
                const std::string name = faceName(*partner->getCard());  // chosen, it goes away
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
        int kind = roll(mix.move + mix.tap + mix.drop + mix.draw + mix.undo + mix.hint + mix.pause);
        if ((kind -= mix.move) < 0) {
            std::string what;
            if (takeCards(what)) return what;
        }
        if ((kind -= mix.tap) < 0 && !open.empty()) {
            CardSprite* card = open[roll(static_cast<int>(open.size()))];
            const std::string name = faceName(*card->getCard());  // a King tapped goes away
            touch(card->getPosition());
            return "tap " + name;
        }
        if ((kind -= mix.drop) < 0 && !open.empty()) {
            // A drop that makes no pair: on another card, or on the empty table.
            CardSprite* card = open[roll(static_cast<int>(open.size()))];
            CardSprite* onto = open[roll(static_cast<int>(open.size()))];
            const bool onCard = onto != card && !pairs(card, onto);
            const std::string what = "drop " + faceName(*card->getCard()) + " on " +
                                     (onCard ? faceName(*onto->getCard()) : std::string("the table"));
            dragTo(card->getPosition(),
                   onCard ? onto->getPosition() : card->getPosition() + felt::Vec2(0, 90));
            return what;
        }
        if ((kind -= mix.draw) < 0) {
            tapDraw();
            return "draw";
        }
        if ((kind -= mix.undo) < 0) {
            tapUndo();
            return "undo";
        }
        if ((kind -= mix.hint) < 0) {
            tapHint();
            return "hint";
        }
        tapPause();
        return "pause";
    }

    void settle() { idle(2000, kBigFrame); }
};

}  // namespace scenetest
