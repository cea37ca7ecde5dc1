// The moves of the tableau: Kings alone and pairs of 13 by tap, drop and choice among highlights, with
// the stock's two shown waste cards; their history records and completion callbacks; the hint.
#include "tableau/Pyramid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "felt/action/Actions.h"
#include "game/tableau/TableauFixture.h"
#include "history/Command.h"
#include "history/History.h"
#include "stock/Deck.h"
#include "tableau/CheckGameOverInfo.h"

using felt::RefPtr;
using tableautest::Pos;
using tableautest::TableauFixture;

namespace {

// Where a moving card or a partner lies: a tableau place, or a shown waste card.
const Pos TOP{-1, -1};
// The pairs are the coordinates that the history records carry for these places, so a Record in
// the tables can be read against them directly.
const Pos UNDER{-3, -3};
// Stands in the target fields of a King's record, as a King leaves without a partner.
const Pos NONE{-2, -2};

// One history command flattened to six numbers, so a test compares a whole move at once. The order
// counts: from is the card that moved, to is the partner it went to.
struct Record {
    int fromX, fromY, toX, toY, fromNumber, toNumber;
    bool operator==(const Record&) const = default;
};

// Lets a failed comparison print the move in a readable form, such as (4,6)->(5,6) 5+8.
std::ostream& operator<<(std::ostream& os, const Record& r) {
    return os << "(" << r.fromX << "," << r.fromY << ")->(" << r.toX << "," << r.toY << ") " << r.fromNumber
              << "+" << r.toNumber;
}

// What the completion callback reported. The flags keep the values of the latest call, and the
// count shows a call that is missing, early or repeated.
struct Callbacks {
    int count = 0;
    bool cleared = false;
    bool topWasteUsed = false;
    std::vector<Pos> activeSeen;  // the uncovered cards when the callback ran
};

// Adds the stock, the history and the callback log to the tableau fixture. The table tests replace
// the pyramid and the deck for each row, while history and calls live on and have to be emptied by
// hand.
class MovesTest : public TableauFixture {
protected:
    static constexpr float kSpeed = 0.07f;
    static inline const felt::Vec2 kPos1{100, 150};
    static inline const felt::Vec2 kPos2{200, 150};

    void SetUp() override {
        TableauFixture::SetUp();
        // The base fixture has to be set up first, because the deck is built on its layer.
        // TearDown goes the opposite way.
        deck = std::make_unique<Deck>(layer, kPos1, kPos2);
        deck->setCardFlip(false);
    }
    void TearDown() override {
        deck.reset();
        TableauFixture::TearDown();
    }

    // The bottom row as given, every covered card a 9 (9s pair with 4s only, which no test uses), and
    // the apex as given.
    void dealRow(const std::array<int, 7>& bottom, int apex = 9) {
        // 28 cards are seven rows of 1 to 7 cards. The six upper rows take 1 + 2 + ... + 6 = 21,
        // so index 0 is the apex and the bottom row starts at 21; bottom[4] lies at place (4, 6).
        std::array<int, 28> numbers;
        numbers.fill(9);
        numbers[0] = apex;
        for (int i = 0; i < 7; ++i) numbers[21 + i] = bottom[i];
        deal(numbers);
    }

    // Shows `under` at pos2 and `top` at pos1 (0: none) by drawing them.
    void waste(int under, int top) {
        // The lower card is added and drawn first; drawing the second one then puts it on top. A 0
        // is skipped in both loops, so a single card ends up as the top one.
        for (int n : {under, top}) {
            if (n == 0) continue;
            Card card = nextCard(n);
            card.status = Card::NOT_OPENED;
            deck->add(card);
        }
        bool recycled = false;
        for (int n : {under, top}) {
            if (n == 0) continue;
            deck->draw(kSpeed, recycled);
            // Each draw has to finish its animation before the next one starts.
            settle();
        }
    }

    // NONE is not a place and would fall through to the tableau lookup, so callers test for it
    // first.
    CardSprite* spriteAt(const Pos& p) const {
        if (p == TOP) return deck->getCard1();
        if (p == UNDER) return deck->getCard2();
        return at(p.first, p.second);
    }

    // The callback captures the fixture and runs later, while settle() plays the animation. It
    // reads the uncovered cards at that moment, because the state after the test's own checks
    // would not show what the callback could see.
    Pyramid::Callback recorder() {
        return [this](const bool& cleared, const bool& topWasteUsed) {
            ++calls.count;
            calls.cleared = cleared;
            calls.topWasteUsed = topWasteUsed;
            calls.activeSeen = active();
        };
    }

    // The latest history entry as a Record, or nothing when no move was recorded, so a test can
    // expect a missing move with nullopt.
    std::optional<Record> last() const {
        if (!history.canUndo()) return std::nullopt;
        const Command command(history.getCommands().back().asValueMap());
        EXPECT_EQ(command.getType(), Command::REMOVE_CARDS);
        return Record{command.getFromX(), command.getFromY(),           command.getToX(),
                      command.getToY(),   command.getFromCard().number, command.getToCard().number};
    }

    felt::Color3B colorOf(const Pos& p) const { return spriteAt(p)->getColor(); }

    std::unique_ptr<Deck> deck;
    History history;
    Callbacks calls;
};

// --- one move each: the record, the callback and the cards that leave ----------------------------

TEST_F(MovesTest, EveryKindOfMoveRecordsItsCardsAndCallsBackOnce) {
    // TAP goes through autoMove, which looks for a partner itself; DROP goes through drag, which
    // looks at what the card was put on.
    enum How { TAP, DROP };
    struct Row {
        const char* name;
        std::array<int, 7> bottom;
        int apex;
        bool apexOnly;  // every card but the apex has gone
        int under, top;
        How how;
        Pos moving;
        Pos partner;  // where the dropped card is put (for DROP); NONE for a King
        Record record;
        // cleared is expected when the last tableau card leaves. topWasteUsed is expected when the
        // top waste card leaves, whether it was the card moved or the partner.
        bool cleared, topWasteUsed;
    };
    // The 5 and the 8 are each other's one partner, the King needs none, and the 12 waits for an
    // ace from the waste. So each tap in the table has a single possible move and is played at
    // once.
    const std::array<int, 7> row = {6, 7, 7, 13, 5, 8, 12};
    // A tap that pairs the two waste cards records the top one first, whichever was tapped: both
    // rows expect (-1,-1)->(-3,-3). A drop keeps its own direction, so the lower card put on the
    // top one is (-3,-3)->(-1,-1).
    const Row rows[] = {
        {"tableau King", row, 9, false, 0, 0, TAP, {3, 6}, NONE, {3, 6, -2, -2, 13, 13}, false, false},
        {"top waste King", row, 9, false, 2, 13, TAP, TOP, NONE, {-1, -1, -2, -2, 13, 13}, false, true},
        {"King under the top",
         row,
         9,
         false,
         13,
         2,
         TAP,
         UNDER,
         NONE,
         {-3, -3, -2, -2, 13, 13},
         false,
         false},
        {"King dropped far away",
         row,
         9,
         false,
         0,
         0,
         DROP,
         {3, 6},
         NONE,
         {3, 6, -2, -2, 13, 13},
         false,
         false},
        {"apex King", row, 13, true, 0, 0, TAP, {0, 0}, NONE, {0, 0, -2, -2, 13, 13}, true, false},
        {"two tableau cards", row, 9, false, 0, 0, TAP, {4, 6}, {5, 6}, {4, 6, 5, 6, 5, 8}, false, false},
        {"tableau to top waste", row, 9, false, 0, 1, TAP, {6, 6}, TOP, {6, 6, -1, -1, 12, 1}, false, true},
        {"tableau to waste under the top",
         row,
         9,
         false,
         1,
         3,
         TAP,
         {6, 6},
         UNDER,
         {6, 6, -3, -3, 12, 1},
         false,
         false},
        {"top waste to tableau", row, 9, false, 2, 8, TAP, TOP, {4, 6}, {-1, -1, 4, 6, 8, 5}, false, true},
        {"waste under the top to tableau",
         row,
         9,
         false,
         8,
         2,
         TAP,
         UNDER,
         {4, 6},
         {-3, -3, 4, 6, 8, 5},
         false,
         false},
        {"both waste cards, tapping the lower",
         row,
         9,
         false,
         3,
         10,
         TAP,
         UNDER,
         TOP,
         {-1, -1, -3, -3, 10, 3},
         false,
         true},
        {"both waste cards, tapping the top",
         row,
         9,
         false,
         3,
         10,
         TAP,
         TOP,
         UNDER,
         {-1, -1, -3, -3, 10, 3},
         false,
         true},
        {"apex to top waste", row, 4, true, 0, 9, TAP, {0, 0}, TOP, {0, 0, -1, -1, 4, 9}, true, true},
        {"top waste to apex", row, 4, true, 0, 9, TAP, TOP, {0, 0}, {-1, -1, 0, 0, 9, 4}, true, true},
        {"lower waste to apex", row, 4, true, 9, 2, TAP, UNDER, {0, 0}, {-3, -3, 0, 0, 9, 4}, true, false},
        {"drop on a tableau card",
         row,
         9,
         false,
         0,
         0,
         DROP,
         {4, 6},
         {5, 6},
         {4, 6, 5, 6, 5, 8},
         false,
         false},
        {"drop on the top waste", row, 9, false, 0, 1, DROP, {6, 6}, TOP, {6, 6, -1, -1, 12, 1}, false, true},
        {"drop on the waste under the top",
         row,
         9,
         false,
         1,
         3,
         DROP,
         {6, 6},
         UNDER,
         {6, 6, -3, -3, 12, 1},
         false,
         false},
        {"drop the top waste on the tableau",
         row,
         9,
         false,
         2,
         8,
         DROP,
         TOP,
         {4, 6},
         {-1, -1, 4, 6, 8, 5},
         false,
         true},
        {"drop the lower waste on the top",
         row,
         9,
         false,
         6,
         7,
         DROP,
         UNDER,
         TOP,
         {-3, -3, -1, -1, 6, 7},
         false,
         true},
        {"drop the top waste on the apex",
         row,
         4,
         true,
         0,
         9,
         DROP,
         TOP,
         {0, 0},
         {-1, -1, 0, 0, 9, 4},
         true,
         true},
        {"drop the apex on the waste",
         row,
         4,
         true,
         0,
         9,
         DROP,
         {0, 0},
         TOP,
         {0, 0, -1, -1, 4, 9},
         true,
         true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The sprites of the row before have to leave the shared layer before a new pyramid and
        // deck are built on it.
        layer->removeAllChildren();
        pyramid = std::make_unique<Pyramid>(layer);
        deck = std::make_unique<Deck>(layer, kPos1, kPos2);
        // The checks expect one history entry and one call per row, so what the last row left
        // would break them.
        history.clear();
        calls = {};
        dealRow(r.bottom, r.apex);
        // The apex can be played once nothing covers it, and clearing the tableau takes a move
        // that removes its last card.
        if (r.apexOnly) take(allButApex());
        waste(r.under, r.top);
        // Counted after the waste was drawn, so the difference at the end is due to the move
        // alone.
        const int deckCards = deck->getCardCount();

        // The references keep both sprites alive after they leave the layer, so their parent can
        // still be examined after the move.
        RefPtr<CardSprite> moving = spriteAt(r.moving);
        RefPtr<CardSprite> partner = r.partner == NONE ? nullptr : spriteAt(r.partner);
        ASSERT_TRUE(moving);
        const bool fromPyramid = r.moving != TOP && r.moving != UNDER;
        int answer = 0;
        if (r.how == TAP) {
            answer = pyramid->autoMove(history, deck.get(), moving, kSpeed, fromPyramid,
                                       moving->getPosition(), recorder());
        } else {
            // The offset of (12, -20) still leaves the card overlapping its partner. A King is put
            // far from the other cards, to show that it needs no target.
            moving->setPosition(partner ? partner->getPosition() + felt::Vec2(12, -20) : felt::Vec2(600, 40));
            answer = pyramid->drag(history, deck.get(), moving, kSpeed, fromPyramid, recorder());
        }
        EXPECT_EQ(answer, 1);
        // The record is there before the animation ends, while the callback has not run yet.
        EXPECT_EQ(last(), r.record);
        EXPECT_EQ(history.size(), 1u);
        EXPECT_EQ(calls.count, 0);  // only when the animation ends

        settle();
        EXPECT_EQ(calls.count, 1);
        EXPECT_EQ(calls.cleared, r.cleared);
        EXPECT_EQ(calls.topWasteUsed, r.topWasteUsed);
        EXPECT_EQ(moving->getParent(), nullptr);
        if (partner) {
            EXPECT_EQ(partner->getParent(), nullptr);
        }
        // The moving card is never NONE, so a negative column means a waste card. The partner can
        // be NONE, which is negative too, hence the test for -1 and -3. The top waste King counts
        // 1 + 0, a waste pair 1 + 1.
        const int wasteCards = (r.moving.first < 0) + (r.partner.first == -1 || r.partner.first == -3);
        EXPECT_EQ(deck->getCardCount(), deckCards - wasteCards);
        // Waste places and NONE have negative columns and are passed over, as they have no slot in
        // the tableau's rows.
        for (const Pos& p : {r.moving, r.partner}) {
            if (p.first >= 0) {
                EXPECT_FALSE(pyramid->getRows()[p.second].isValid(p.first));
                // The callback already saw the tableau after the move (the scene's dead-end test).
                EXPECT_EQ(std::count(calls.activeSeen.begin(), calls.activeSeen.end(), p), 0);
            }
        }
        for (const auto& entry : pyramid->getActiveCards()) {
            EXPECT_NE(entry->sprite, moving.get());
            EXPECT_NE(entry->sprite, partner.get());
        }
        // The tableau has to be empty exactly when the callback says it was cleared.
        EXPECT_TRUE(pyramid->getActiveCards().empty() == r.cleared);
    }
}

// --- taps that do not move at once ---------------------------------------------------------------

TEST_F(MovesTest, TapAnswersNoneOneOrSeveralPartners) {
    // The answers are 0 for no partner, 1 for a single partner that is played at once, and 2 for
    // several, which are highlighted for the player to choose from.
    struct Row {
        const char* name;
        std::vector<Pos> gone;  // taken off before the tap
        int under, top;
        Pos tapped;
        int answer;
        std::vector<Pos> highlighted;
    };
    // The order of the highlights is checked as well: tableau cards by column, then the top waste
    // card, then the one under it.
    const Row rows[] = {
        {"two tableau partners", {}, 0, 0, {0, 6}, 2, {{1, 6}, {2, 6}}},
        {"a tableau and a waste partner", {{2, 6}}, 0, 7, {0, 6}, 2, {{1, 6}, TOP}},
        {"the waste pair and a tableau partner", {}, 6, 7, UNDER, 2, {{1, 6}, {2, 6}, TOP}},
        {"tableau first, then the top, then the lower waste card",
         {},
         7,
         7,
         {0, 6},
         2,
         {{1, 6}, {2, 6}, TOP, UNDER}},
        {"only the top waste card", {{1, 6}, {2, 6}}, 0, 7, {0, 6}, 1, {TOP}},
        {"no partner anywhere", {}, 0, 0, {6, 6}, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        layer->removeAllChildren();
        pyramid = std::make_unique<Pyramid>(layer);
        deck = std::make_unique<Deck>(layer, kPos1, kPos2);
        history.clear();
        calls = {};
        // The 6 at the left pairs with either 7, while the 12 at the right has no partner among
        // the uncovered cards.
        dealRow({6, 7, 7, 10, 5, 8, 12});
        take(r.gone);
        waste(r.under, r.top);
        // Collected before the tap, because a move that is played at once takes the partner away
        // and its place would then give another card.
        std::vector<CardSprite*> expected;
        for (const Pos& p : r.highlighted) expected.push_back(spriteAt(p));

        RefPtr<CardSprite> tapped = spriteAt(r.tapped);
        const felt::Vec2 start = tapped->getPosition();
        tapped->setPosition(start + felt::Vec2(10, 30));  // the finger moved it a little
        // A raised z-order, so that the 0 expected below shows that the card was put back and did
        // not simply stay there.
        tapped->setLocalZOrder(2);
        const int answer = pyramid->autoMove(history, deck.get(), tapped, kSpeed,
                                             r.tapped != TOP && r.tapped != UNDER, start, recorder());
        EXPECT_EQ(answer, r.answer);
        std::vector<CardSprite*> candidates;
        for (const auto& c : pyramid->getCandidates()) candidates.push_back(c.get());
        // Compared before settle(), and in order. Even a move played at once leaves its single
        // partner in the candidates at this point.
        EXPECT_EQ(candidates, expected);
        settle();
        if (r.answer == 2) {
            EXPECT_EQ(tapped->getPosition(), start);  // sent back, at rest at z-order 0
            EXPECT_EQ(tapped->getLocalZOrder(), 0);
            for (CardSprite* c : candidates) EXPECT_EQ(c->getColor(), felt::Color3B(180, 180, 180));
            EXPECT_EQ(calls.count, 0);
            EXPECT_FALSE(history.canUndo());
        }
        if (r.answer == 0) {
            EXPECT_EQ(tapped->getParent(), layer);
            EXPECT_FALSE(history.canUndo());
            EXPECT_EQ(calls.count, 0);
        }
        // One row has a single partner, the 7 on top of the waste, so its record is written out
        // here.
        if (r.answer == 1) {
            EXPECT_EQ(last(), (Record{0, 6, -1, -1, 6, 7}));
            EXPECT_EQ(calls.count, 1);
        }
    }
}

TEST_F(MovesTest, ChoosingAmongHighlightsFinishesTheMove) {
    // The first tap highlights several partners and the second touch picks one through tint.
    // answer doubles as the expected number of callbacks: 1 for a move, 0 for a touch that hits
    // nothing.
    struct Row {
        const char* name;
        int under, top;
        Pos tapped;
        Pos touched;         // where the second touch lands
        bool stackOnSecond;  // the first highlighted card is moved onto the second one
        int answer;
        std::optional<Record> record;
        bool topWasteUsed;
    };
    // The record runs from the card tapped first to the card touched second, also between the two
    // waste cards: top then lower gives (-1,-1)->(-3,-3), lower then top the reverse.
    const Row rows[] = {
        {"a tableau partner", 0, 0, {0, 6}, {2, 6}, false, 1, Record{0, 6, 2, 6, 6, 7}, false},
        {"overlapping highlights: the later one",
         0,
         0,
         {0, 6},
         {2, 6},
         true,
         1,
         Record{0, 6, 2, 6, 6, 7},
         false},
        {"a waste partner", 0, 7, {0, 6}, TOP, false, 1, Record{0, 6, -1, -1, 6, 7}, true},
        {"top waste first, then the one under it", 6, 7, TOP, UNDER, false, 1, Record{-1, -1, -3, -3, 7, 6},
         true},
        {"lower waste first, then the top", 6, 7, UNDER, TOP, false, 1, Record{-3, -3, -1, -1, 6, 7}, true},
        {"a waste card onto the tableau", 6, 7, UNDER, {1, 6}, false, 1, Record{-3, -3, 1, 6, 6, 7}, false},
        {"a touch beside every highlight", 0, 0, {0, 6}, NONE, false, 0, std::nullopt, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        layer->removeAllChildren();
        pyramid = std::make_unique<Pyramid>(layer);
        deck = std::make_unique<Deck>(layer, kPos1, kPos2);
        history.clear();
        calls = {};
        dealRow({6, 7, 7, 10, 5, 8, 12});
        waste(r.under, r.top);

        CardSprite* tapped = spriteAt(r.tapped);
        const bool fromPyramid = r.tapped != TOP && r.tapped != UNDER;
        // Two or more partners are the precondition of a choice; with any other answer the rest of
        // the row would mean nothing, so it stops here.
        ASSERT_EQ(pyramid->autoMove(history, deck.get(), tapped, kSpeed, fromPyramid, tapped->getPosition(),
                                    recorder()),
                  2);
        settle();
        // A copy that holds references, because tint empties the candidate list and the chosen
        // sprite leaves the layer.
        std::vector<RefPtr<CardSprite>> highlighted = pyramid->getCandidates();
        // Both highlights now lie under the touch, and the later one in the list has to win: the
        // move goes to (2, 6), not (1, 6).
        if (r.stackOnSecond) highlighted[0]->setPosition(highlighted[1]->getPosition());
        const felt::Vec2 point =
            r.touched == NONE ? felt::Vec2(620, 940) : spriteAt(r.touched)->getPosition();

        EXPECT_EQ(pyramid->tint(history, deck.get(), tapped, kSpeed, fromPyramid, point, recorder()),
                  r.answer);
        // The highlights end in either case, even when the touch missed them all.
        EXPECT_TRUE(pyramid->getCandidates().empty());
        EXPECT_EQ(last(), r.record);
        settle();
        EXPECT_EQ(calls.count, r.answer);
        if (r.answer) {
            EXPECT_EQ(calls.topWasteUsed, r.topWasteUsed);
        }
        // The chosen partner has left the layer and is passed over; the highlighted cards that
        // remain have to be back to white.
        for (const auto& c : highlighted) {
            if (c->getParent()) {
                EXPECT_EQ(c->getColor(), felt::Color3B::white());
            }
        }
    }
}

TEST_F(MovesTest, ADropFindsTheFirstPartnerUnderTheCard) {
    struct Row {
        const char* name;
        int under, top;
        Pos dropped;
        std::vector<Pos> overlapped;  // the dropped card is put where it overlaps all of these
        int answer;
        std::optional<Record> record;
    };
    // The order of the overlapped places plays no part: a 7 in the tableau wins although the top
    // waste card is listed first. Between the two waste cards a drop takes the lower one, and 5 on
    // 10 makes 15, so nothing happens.
    const Row rows[] = {
        {"two tableau partners: the earlier in the list",
         0,
         0,
         {0, 6},
         {{1, 6}, {2, 6}},
         1,
         Record{0, 6, 1, 6, 6, 7}},
        {"tableau before waste", 0, 7, {0, 6}, {TOP, {1, 6}}, 1, Record{0, 6, 1, 6, 6, 7}},
        {"both waste cards: the one under the top",
         7,
         7,
         {0, 6},
         {TOP, UNDER},
         1,
         Record{0, 6, -3, -3, 6, 7}},
        {"a card that does not make 13", 0, 0, {4, 6}, {{3, 6}}, 0, std::nullopt},
        {"nothing under the card", 0, 0, {0, 6}, {}, 0, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        layer->removeAllChildren();
        pyramid = std::make_unique<Pyramid>(layer);
        deck = std::make_unique<Deck>(layer, kPos1, kPos2);
        history.clear();
        calls = {};
        dealRow({6, 7, 7, 10, 5, 8, 12});
        waste(r.under, r.top);

        // Gather the targets around one point and drop the card there.
        const felt::Vec2 spot(400, 300);
        // Two targets land at x 385 and 415 with the card between them at 400, so it overlaps both
        // by the same amount and position cannot decide which one is taken.
        for (std::size_t i = 0; i < r.overlapped.size(); ++i) {
            spriteAt(r.overlapped[i])->setPosition(spot + felt::Vec2(30.0f * i - 15, 0));
        }
        CardSprite* dropped = spriteAt(r.dropped);
        dropped->setPosition(r.overlapped.empty() ? felt::Vec2(600, 60) : spot);
        // Every row drops a tableau card, hence the fixed true.
        EXPECT_EQ(pyramid->drag(history, deck.get(), dropped, kSpeed, true, recorder()), r.answer);
        EXPECT_EQ(last(), r.record);
        settle();
        EXPECT_EQ(calls.count, r.answer);
    }
}

// --- hints and the dead-end test -----------------------------------------------------------------

TEST_F(MovesTest, HintHighlightsTheGroupOfTheFirstMoveFound) {
    struct Row {
        const char* name;
        std::array<int, 7> bottom;
        int under, top;
        std::vector<Pos> highlighted;
    };
    // The rows fix an order of search: a King on the waste comes before a King in the tableau, and
    // a tableau pair before a pair with the waste. For 5 + 8 the hint shows each uncovered 5 and
    // 8, the 8 on the waste included, but leaves out the 6 and 7 that also pair. Here the lower
    // waste card comes before the top one, unlike after a tap.
    const Row rows[] = {
        {"Kings on both waste places: the lower one", {9, 9, 13, 9, 9, 9, 9}, 13, 13, {UNDER}},
        {"a tableau King", {9, 9, 2, 9, 13, 9, 9}, 0, 0, {{4, 6}}},
        {"a tableau pair with its whole group", {5, 8, 6, 7, 5, 2, 2}, 0, 8, {{0, 6}, {1, 6}, {4, 6}, TOP}},
        {"the first card that pairs with a waste card (top)", {2, 6, 9, 9, 10, 10, 12}, 7, 11, {{0, 6}, TOP}},
        {"the first card that pairs with a waste card (under)",
         {6, 2, 9, 9, 10, 10, 12},
         7,
         11,
         {{0, 6}, UNDER}},
        {"one card and both waste cards", {6, 9, 9, 10, 10, 12, 12}, 7, 7, {{0, 6}, UNDER, TOP}},
        {"only the two waste cards", {9, 9, 12, 12, 2, 2, 5}, 3, 10, {UNDER, TOP}},
        {"nothing", {9, 9, 12, 12, 2, 2, 5}, 0, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        layer->removeAllChildren();
        pyramid = std::make_unique<Pyramid>(layer);
        deck = std::make_unique<Deck>(layer, kPos1, kPos2);
        dealRow(r.bottom);
        waste(r.under, r.top);
        std::vector<CardSprite*> expected;
        for (const Pos& p : r.highlighted) expected.push_back(spriteAt(p));
        // The return value has to agree with the list: true when something is highlighted, false
        // when nothing is.
        EXPECT_EQ(pyramid->hint(deck.get()), !expected.empty());
        std::vector<CardSprite*> candidates;
        for (const auto& c : pyramid->getCandidates()) candidates.push_back(c.get());
        EXPECT_EQ(candidates, expected);
        settle();
        for (CardSprite* c : candidates) EXPECT_EQ(c->getColor(), felt::Color3B(180, 180, 180));

        // The list is emptied at once, while the colour is checked after settle(). A hint removes
        // no card, so the plain pointers still hold.
        pyramid->clearTint();
        settle();
        EXPECT_TRUE(pyramid->getCandidates().empty());
        for (CardSprite* c : candidates) EXPECT_EQ(c->getColor(), felt::Color3B::white());
    }
}

TEST_F(MovesTest, AHintThatFindsNothingStillRemovesEarlierHighlights) {
    dealRow({6, 7, 7, 10, 5, 8, 12});
    CardSprite* six = at(0, 6);
    ASSERT_EQ(pyramid->autoMove(history, deck.get(), six, kSpeed, true, six->getPosition(), recorder()), 2);
    settle();
    // Held by a reference, since the 7 is taken off the tableau below and its colour is read after
    // that.
    RefPtr<CardSprite> seven = at(1, 6);
    EXPECT_EQ(seven->getColor(), felt::Color3B(180, 180, 180));

    // The 10, the 12 and the 9s would need a 3, a 1 or a 4, and none is uncovered, so the hint has
    // to fail.
    take({{0, 6}, {1, 6}, {2, 6}, {4, 6}, {5, 6}});  // left: 10, 12 and the 9s they uncover
    EXPECT_FALSE(pyramid->hint(deck.get()));
    EXPECT_TRUE(pyramid->getCandidates().empty());
    settle();
    // The 7 was highlighted by the tap and has since left the tableau, yet the failed hint still
    // has to give it back its own colour.
    EXPECT_EQ(seven->getColor(), felt::Color3B::white());
}

TEST_F(MovesTest, DeadEndWhenNoUncoveredCardFindsAPartner) {
    // tableauMove is what the pyramid alone should find. deadEnd is the result of pyramid and
    // stock together.
    struct Row {
        const char* name;
        std::array<int, 7> bottom;
        std::vector<int> stock;
        bool tableauMove;
        bool deadEnd;
    };
    // No two cards of 4, 1, 2, 3, 5, 1, 2 make 13, as the largest sum is 9, so these rows depend
    // on the stock. A 9 there goes with the 4 and a King leaves alone. A 6 and a 7 pair only with
    // each other, which does not count as a move.
    const Row rows[] = {
        {"a pair in the tableau", {6, 3, 7, 9, 9, 9, 9}, {}, true, false},
        {"a tableau King", {1, 2, 3, 13, 9, 9, 9}, {}, true, false},
        {"a partner in the stock", {4, 1, 2, 3, 5, 1, 2}, {9}, false, false},
        {"a King in the stock", {4, 1, 2, 3, 5, 1, 2}, {13}, false, false},
        {"a pair only inside the stock", {4, 1, 2, 3, 5, 1, 2}, {6, 7}, false, true},
        {"nothing at all", {4, 1, 2, 3, 5, 1, 2}, {}, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        layer->removeAllChildren();
        pyramid = std::make_unique<Pyramid>(layer);
        deck = std::make_unique<Deck>(layer, kPos1, kPos2);
        dealRow(r.bottom);
        // The cards are added and not drawn, so the test covers cards still in the stock.
        for (int n : r.stock) deck->add(nextCard(n));
        CheckGameOverInfo info;
        // This call has to come first, because it fills info with the uncovered numbers that the
        // deck then needs to look for partners.
        EXPECT_EQ(pyramid->hasMoveableCard(info), r.tableauMove);
        // The numbers matter when the tableau has no move of its own, since that is when the stock
        // is asked.
        if (!r.tableauMove) {
            for (int n : r.bottom) EXPECT_TRUE(info.hasNumber(n)) << n;
            EXPECT_FALSE(info.hasNumber(0));
        }
        // The && skips the deck when the tableau has a move, so it is never asked with an info
        // that was not checked above.
        EXPECT_EQ(!r.tableauMove && !deck->hasMoveable(info), r.deadEnd);
    }
}

}  // namespace
