// Whole games on seeded random deals, played by a random player through every way the tableau offers
// (taps with and without a choice, drops, the direct moves, draws and recycles, and the automatic draw
// after the top waste card is played), then taken back move by move to the deal. After every step:
// each record matches the cards that left, all 52 cards are accounted for exactly once, the uncovered
// list is exactly the uncovered cards, and every started move called back exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "felt/action/Actions.h"
#include "game/tableau/TableauFixture.h"
#include "history/Command.h"
#include "history/History.h"
#include "stock/Deck.h"
#include "tableau/CheckGameOverInfo.h"
#include "tableau/Pyramid.h"
#include "tableau/Rules.h"

using felt::RefPtr;
using tableautest::Pos;

namespace {

constexpr int kGames = 1000;
constexpr int kMaxSteps = 300;  // recycling can go on for ever; a game is cut there
const felt::Vec2 kPos1{100, 150};
const felt::Vec2 kPos2{200, 150};

// Numbers the pack 0 to 51, thirteen to a suit: type 2 with number 5 gives 2 * 13 + 5 - 1 = 30.
// checkAccounting() spells out the same formula for the records, so the two must stay in step.
int identity(const Card& card) {
    return static_cast<int>(card.type) * 13 + card.number - 1;
}

class PlayoutTest : public tableautest::TableauFixture {
protected:
    struct Open {
        CardSprite* sprite;
        bool fromPyramid;
    };
    // Where every open card lay before a move: tableau place, or waste code -1 / -3.
    struct Snapshot {
        // Copies of the cards, covered ones included, because the sprites may have left the table
        // by the time checkTaken() compares them with the record.
        std::map<Pos, Card> places;
        std::optional<Card> card1, card2;
    };

    // The random choices of a game, from the flip setting to the last move, come from this one
    // generator in a fixed order. An extra rng() call shifts the choices after it and gives each
    // seed a different game.
    void newGame(std::uint32_t seed) {
        rng.seed(seed);
        layer->removeAllChildren();
        pyramid = std::make_unique<Pyramid>(layer);
        deck = std::make_unique<Deck>(layer, kPos1, kPos2);
        deck->setCardFlip(rng() % 2 == 0);
        speed = rng() % 3 == 0 ? 0.0f : 0.07f;
        history.clear();
        started = callbacks = 0;
        cleared = false;
        pendingDraw = false;

        std::vector<Card> pack;
        for (int suit = 0; suit < 4; ++suit) {
            for (int n = 1; n <= 13; ++n) pack.emplace_back(n, static_cast<Card::Type>(suit));
        }
        std::shuffle(pack.begin(), pack.end(), rng);
        // The first 28 cards, 1 + 2 + ... + 7, fill the rows from the apex down and from left to
        // right. The test reads `dealt` back in the same order.
        dealt.assign(pack.begin(), pack.begin() + 28);
        std::size_t k = 0;
        for (int y = 0; y < 7; ++y) {
            for (int i = 0; i <= y; ++i) {
                Card card = pack[k++];
                card.status = Card::OPENED;
                CardSprite* sprite = CardSprite::create(card);
                // Row y is centred on x = 320 with 90 between neighbours: row 0 lies at 320, row 6
                // runs from 50 to 590.
                pyramid->initAdd(320 - 90.0f * y / 2 + 90.0f * i, y, sprite, kPos1);
            }
        }
        pyramid->initEnd();
        for (; k < pack.size(); ++k) deck->add(pack[k]);
        rest();
    }

    // Steps big frames until nothing on the table moves any more.
    void rest() {
        // A frame is drawn before the first look, so actions just started get to advance. The
        // limit of 30 frames, 15 s of table time, ends the loop even if an action never finishes.
        for (int i = 0; i < 30; ++i) {
            director->drawFrame(0.5f);
            bool moving = false;
            for (felt::Node* child : layer->getChildren())
                moving = moving || child->getNumberOfRunningActions() > 0;
            if (!moving) break;
        }
        // The scene's automatic draw after the top waste card was played, 0.2 s after the move.
        if (pendingDraw) {
            // Reset before the nested rest(), which would otherwise come back here and draw again.
            // The automatic draw adds nothing to the history, so it has no undo step of its own.
            pendingDraw = false;
            if (deck->hasNext()) {
                bool recycled = false;
                deck->draw(speed, recycled);
                rest();
            }
        }
    }

    Pyramid::Callback callback() {
        // Just notes what happened: the draw itself waits for rest(), when the cards have stopped.
        // `cleared` stays set once a move has cleared the tableau, and a clearing move asks for no
        // draw.
        return [this](const bool& c, const bool& topWasteUsed) {
            ++callbacks;
            cleared = cleared || c;
            if (!c && topWasteUsed) pendingDraw = true;
        };
    }

    std::vector<Open> openCards() const {
        std::vector<Open> out;
        for (const auto& entry : pyramid->getActiveCards()) out.push_back({entry->sprite, true});
        if (deck->getCard1()) out.push_back({deck->getCard1(), false});
        if (deck->getCard2()) out.push_back({deck->getCard2(), false});
        return out;
    }

    Snapshot snapshot() const {
        Snapshot s;
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x <= y; ++x) {
                if (CardSprite* sprite = at(x, y)) s.places[{x, y}] = *sprite->getCard();
            }
        }
        if (deck->getCard1()) s.card1 = *deck->getCard1()->getCard();
        if (deck->getCard2()) s.card2 = *deck->getCard2()->getCard();
        return s;
    }

    // One card of a record, at its recorded position, was open there before the move and is gone now.
    void checkTaken(int x, int y, const Card& card, const Snapshot& before) {
        if (x >= 0) {
            ASSERT_TRUE(before.places.count({x, y})) << x << "," << y;
            EXPECT_TRUE(before.places.at({x, y}).isSame(card));
            EXPECT_FALSE(pyramid->getRows()[y].isValid(x));
        } else {
            ASSERT_TRUE(x == Command::DECK_CARD_POS || x == Command::DECK_CARD2_POS) << x;
            // A waste card carries its code in both coordinates, (-1, -1) or (-3, -3). Whether the
            // place is empty now is not asked, since the automatic draw in rest() may have put
            // another card there.
            EXPECT_EQ(y, x);
            const std::optional<Card>& shown = x == Command::DECK_CARD_POS ? before.card1 : before.card2;
            ASSERT_TRUE(shown.has_value());
            EXPECT_TRUE(shown->isSame(card));
        }
    }

    void checkRecord(const Snapshot& before) {
        ASSERT_TRUE(history.canUndo());
        const Command command(history.getCommands().back().asValueMap());
        ASSERT_TRUE(command.isWellFormed());
        ASSERT_EQ(command.getType(), Command::REMOVE_CARDS);
        const Card from = command.getFromCard(), to = command.getToCard();
        checkTaken(command.getFromX(), command.getFromY(), from, before);
        // A King leaves alone: its record has no second place, and the second card repeats the
        // first. Otherwise two cards went, such as 5 and 8, and both places are checked.
        if (command.getToX() == Command::NO_CARD_POS) {
            EXPECT_EQ(from.number, 13);
            EXPECT_TRUE(to.isSame(from));
        } else {
            EXPECT_EQ(from.number + to.number, 13);
            checkTaken(command.getToX(), command.getToY(), to, before);
        }
    }

    // Every card is in exactly one place: on the table, in the stock or waste, or in a removal record.
    void checkAccounting() {
        std::array<int, 52> seen{};  // how often each card was found
        int onTable = 0;
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x <= y; ++x) {
                const bool valid = pyramid->getRows()[y].isValid(x);
                EXPECT_EQ(valid, at(x, y) != nullptr);
                if (CardSprite* sprite = at(x, y)) {
                    ++seen[identity(*sprite->getCard())];
                    EXPECT_EQ(sprite->getParent(), layer);
                    ++onTable;
                }
            }
        }
        int inDeck = 0;
        for (const auto& entry : deck->getStack()) {
            // An entry no longer valid is not counted, so its card has to turn up in a removal
            // record or its count stays 0.
            if (!entry.valid) continue;
            ++seen[identity(entry.card)];
            ++inDeck;
        }
        EXPECT_EQ(inDeck, deck->getCardCount());
        for (const Variant& value : history.getCommands()) {
            // Read in place: copying every record on every step would make the test quadratic.
            const VariantMap& record = value.asValueMap();
            auto get = [&record](const char* key) { return record.at(key).asInt(); };
            // Draws and recycles move cards about inside the deck, where they have been counted
            // already.
            if (get(typeKey) != Command::REMOVE_CARDS) continue;
            ++seen[get(fromCardTypeKey) * 13 + get(fromCardNumKey) - 1];
            // The second card of a King's record is a copy of the first; counting it would give
            // the King 2.
            if (get(toXKey) != Command::NO_CARD_POS) ++seen[get(toCardTypeKey) * 13 + get(toCardNumKey) - 1];
        }
        for (int id = 0; id < 52; ++id)
            ASSERT_EQ(seen[id], 1) << "card " << id << ", table " << onTable << " deck " << inDeck;

        // The uncovered list holds exactly the uncovered cards on the table, each once.
        std::set<Pos> uncovered, listed;
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x <= y; ++x) {
                // A card at (x, y) lies under (x, y + 1) and (x + 1, y + 1); (3, 5), for example,
                // under (3, 6) and (4, 6). Testing y < 6 first keeps row 7 from being read.
                const bool covered = y < 6 && (pyramid->getRows()[y + 1].isValid(x) ||
                                               pyramid->getRows()[y + 1].isValid(x + 1));
                if (at(x, y) && !covered) uncovered.insert({x, y});
            }
        }
        for (const auto& entry : pyramid->getActiveCards()) {
            EXPECT_EQ(entry->sprite, at(entry->x, entry->y));
            EXPECT_TRUE(listed.insert({entry->x, entry->y}).second) << "listed twice";
        }
        EXPECT_EQ(listed, uncovered);
        // Draws and undos touch neither counter, so a missing or repeated callback shows at the
        // next check.
        EXPECT_EQ(callbacks, started);
    }

    // Plays one move between `mover` and `partner` (null for a King) the way the random draw says.
    void play(const Open& mover, const Open* partner) {
        const Snapshot before = snapshot();
        CardSprite* sprite = mover.sprite;
        const int how = static_cast<int>(rng() % 3);
        int answer = 0;
        if (!partner) {
            if (how == 0) {
                answer = pyramid->autoMove(history, deck.get(), sprite, speed, mover.fromPyramid,
                                           sprite->getPosition(), callback());
            } else if (how == 1) {
                // A King needs no partner beneath it, so a drop away from the pyramid must still
                // be answered with 1.
                sprite->setPosition(620, 40);
                answer = pyramid->drag(history, deck.get(), sprite, speed, mover.fromPyramid, callback());
            } else {
                answer = pyramid->remove13Card(history, deck.get(), sprite, mover.fromPyramid, callback());
            }
        } else if (how == 0) {
            const felt::Vec2 start = sprite->getPosition();
            answer =
                pyramid->autoMove(history, deck.get(), sprite, speed, mover.fromPyramid, start, callback());
            // An answer of 2 leaves the choice open: the card must be back where it started, and
            // tint() then finishes the move at the chosen partner's position. The first call must
            // not have called back, or `callbacks` would run ahead of `started`. After a plain 1,
            // checkRecord() accepts whichever legal partner was taken.
            if (answer == 2) {
                rest();
                EXPECT_EQ(sprite->getPosition(), start);
                answer = pyramid->tint(history, deck.get(), sprite, speed, mover.fromPyramid,
                                       partner->sprite->getPosition(), callback());
            }
        } else if (how == 1) {
            sprite->setPosition(partner->sprite->getPosition() + felt::Vec2(4, -6));
            answer = pyramid->drag(history, deck.get(), sprite, speed, mover.fromPyramid, callback());
        } else if (!partner->fromPyramid && !mover.fromPyramid) {
            pyramid->autoMoveDeckCards(history, deck.get(), sprite, deck->getCard1(), deck->getCard2(), speed,
                                       callback());
            // No answer is taken from this call or from the two direct ones below; checkRecord()
            // shows whether the cards really went.
            answer = 1;
        } else if (!partner->fromPyramid) {
            pyramid->tintToDeck(history, deck.get(), sprite, partner->sprite, speed, callback());
            answer = 1;
        } else {
            // This overload wants the partner's entry in the uncovered list, which the list owns.
            // The search finds it because nothing has changed since openCards() read the same
            // list.
            Pyramid::ActiveCard* entry = nullptr;
            for (const auto& e : pyramid->getActiveCards()) {
                if (e->sprite == partner->sprite) entry = e.get();
            }
            pyramid->autoMove(history, deck.get(), sprite, entry, speed, mover.fromPyramid, callback());
            answer = 1;
        }
        ASSERT_EQ(answer, 1) << "a legal move was refused (way " << how << ")";
        ++started;
        rest();
        checkRecord(before);
    }

    void drawCard() {
        bool recycled = false;
        if (const Card* card = deck->draw(speed, recycled)) {
            history.add(card);
        } else {
            history.add(recycled);
        }
        rest();
    }

    // Takes one command back as the scene's undo does.
    void undo(const Command& command) {
        switch (command.getType()) {
            case Command::DRAW_CARD:
                deck->undoDrawCard(speed, command.getFromCard());
                break;
            case Command::BACK_ALL_CARDS:
                deck->undoAllCards(speed, command.getFromX() == -1);
                break;
            case Command::REMOVE_CARDS: {
                const int fx = command.getFromX(), tx = command.getToX();
                auto make = [this](const Card& card) {
                    // The undo makes new sprites from the recorded cards. The RefPtr holds a
                    // reference until the call that hands the sprite over has returned.
                    RefPtr<CardSprite> sprite = CardSprite::create(card);
                    return sprite;
                };
                // Both waste cards went in one move and go back in one call, whichever was
                // recorded first. With fx = -3 and tx = -1, `top` is the record's second card and
                // `second` its first.
                if ((fx == -1 && tx == -3) || (fx == -3 && tx == -1)) {
                    RefPtr<CardSprite> top = make(fx == -1 ? command.getFromCard() : command.getToCard());
                    RefPtr<CardSprite> second = make(fx == -3 ? command.getFromCard() : command.getToCard());
                    deck->undo(speed, top, second);
                    break;
                }
                auto putBack = [&](int x, int y, const Card& card) {
                    RefPtr<CardSprite> sprite = make(card);
                    if (x == -1)
                        deck->undo(speed, sprite, true);
                    else if (x == -3)
                        deck->undo(speed, sprite, false);
                    else
                        pyramid->undo(sprite, x, y);
                };
                putBack(fx, command.getFromY(), command.getFromCard());
                // A King's second card is a copy without a place; putting it back would add a 53rd
                // card.
                if (tx != Command::NO_CARD_POS) putBack(tx, command.getToY(), command.getToCard());
                break;
            }
        }
        rest();
    }

    // A random legal move, or a draw; false when the game is over.
    bool step() {
        const std::vector<Open> open = openCards();
        std::vector<std::pair<int, int>> moves;  // (mover, partner or -1)
        // Pairs are listed in both directions, so 5 and 8 give two moves, one with each as the
        // mover. A card cannot pair with itself, because twice a number is never 13.
        for (std::size_t i = 0; i < open.size(); ++i) {
            const int n = open[i].sprite->getCard()->number;
            if (rules::isKing(n)) moves.emplace_back(static_cast<int>(i), -1);
            for (std::size_t j = 0; j < open.size(); ++j) {
                if (rules::completes13(n, open[j].sprite->getCard()->number))
                    moves.emplace_back(static_cast<int>(i), static_cast<int>(j));
            }
        }
        // The count takes in stock and waste together, so an empty stock can still leave a recycle
        // to make.
        const bool canDraw = deck->getCardCount() > 0;
        if (moves.empty() && !canDraw) {
            CheckGameOverInfo info;
            EXPECT_FALSE(pyramid->hasMoveableCard(info));
            EXPECT_FALSE(deck->hasMoveable(info));
            return false;
        }
        // When both are possible, a draw is chosen about one time in four.
        if (!moves.empty() && (!canDraw || rng() % 4 != 0)) {
            const auto [m, p] = moves[rng() % moves.size()];
            play(open[m], p < 0 ? nullptr : &open[p]);
        } else {
            drawCard();
        }
        return !cleared;
    }

    std::mt19937 rng;
    std::unique_ptr<Deck> deck;
    History history;
    std::vector<Card> dealt;
    float speed = 0.07f;
    int started = 0, callbacks = 0;
    bool cleared = false, pendingDraw = false;
};

TEST_F(PlayoutTest, RandomGamesKeepEveryCardAndRecordAndUndoToTheDeal) {
    int won = 0;
    for (int game = 0; game < kGames; ++game) {
        SCOPED_TRACE(testing::Message() << "seed " << game);
        newGame(static_cast<std::uint32_t>(game));
        // step() is called in the condition, so the body does not run after the step that ends the
        // game; the check after the loop covers that one.
        for (int i = 0; i < kMaxSteps && step(); ++i) {
            checkAccounting();
            // ASSERT in a helper leaves only the helper, so the test has to stop by itself.
            if (HasFailure()) return;
        }
        checkAccounting();
        // A won game is not taken back; the undo below runs on games that were lost or cut at the
        // step limit.
        if (cleared) {
            ++won;
            EXPECT_TRUE(pyramid->getActiveCards().empty());
            continue;
        }
        while (history.canUndo()) {
            undo(history.undo());
            checkAccounting();
            if (HasFailure()) return;
        }
        for (int y = 0, k = 0; y < 7; ++y) {
            for (int x = 0; x <= y; ++x, ++k) {
                ASSERT_NE(at(x, y), nullptr);
                EXPECT_TRUE(at(x, y)->getCard()->isSame(dealt[k]));
            }
        }
        // The 24 cards are back in the stock and not just in the deck: all of them remain to be
        // drawn and no waste card is shown.
        EXPECT_EQ(deck->getCardCount(), 24);
        EXPECT_EQ(deck->getRemain(), 24);
        EXPECT_EQ(deck->getCard1(), nullptr);
    }
    RecordProperty("won", won);
}

}  // namespace
