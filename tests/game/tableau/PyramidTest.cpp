/*
 * Checks the seven-row tableau without a stock: the deal, uncovering and its undo, hit testing,
 * changes of scale and face, and the saved game. Places are written (x, y), with y counting rows
 * from the apex at 0 to the bottom at 6 and x counting from the left. Most tests deal plainDeal(),
 * take cards by place and compare the uncovered list in order, so the order of that list is part
 * of what is fixed here. The restore tests save a partly played tableau once, then read it back on
 * a second layer, first intact and then with one piece of damage at a time.
 */
#include "tableau/Pyramid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "felt/scene/Layer.h"
#include "felt/scene/SpriteFrame.h"
#include "felt/scene/SpriteFrameCache.h"
#include "game/tableau/TableauFixture.h"

using tableautest::plainDeal;
using tableautest::Pos;
using tableautest::TableauFixture;

namespace {

class PyramidTest : public TableauFixture {};

TEST_F(PyramidTest, DealFliesEachCardToItsPlaceAfterItsDelay) {
    std::size_t k = 0;
    std::vector<CardSprite*> order;
    for (int y = 0; y < 7; ++y) {
        for (int i = 0; i <= y; ++i) {
            CardSprite* sprite = CardSprite::create(nextCard(plainDeal()[k++]));
            order.push_back(sprite);
            pyramid->initAdd(320 - 90.0f * y / 2 + 90.0f * i, y, sprite, {kDealStartX, kDealStartY});
        }
    }
    pyramid->initEnd();
    ASSERT_EQ(order[0]->getContentSize().width, 90.0f);

    frames(10);  // 0.167 s: cards 0-13 have started (0.0125 s apart), the rest wait unseen at the stock
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        // Card i starts at i * 0.0125 s: card 13 at 0.1625 s and card 14 at 0.175 s, so 0.167 s
        // falls between the two. A different delay or frame count moves this border.
        EXPECT_EQ(order[i]->getOpacity(), i <= 13 ? 255 : 0);
        if (i >= 14) {
            EXPECT_EQ(order[i]->getPosition(), felt::Vec2(kDealStartX, kDealStartY));
        }
    }
    EXPECT_EQ(order[0]->getPosition(), felt::Vec2(320, 780));

    frames(17);  // 0.45 s: the last card started at 0.3375 s and has landed 0.1 s later
    EXPECT_EQ(order[27]->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(order[27]->getPosition(), felt::Vec2(590, 468));

    struct Place {
        int x, y;
        felt::Vec2 at;
    };
    // A place lies at x = 320 - 45 * row + 90 * column and y = 780 - 52 * row; (2, 3) gives 320 -
    // 135 + 180 = 365 and 780 - 156 = 624. The flight and positionOf() must agree on it.
    const Place places[] = {{0, 0, {320, 780}}, {0, 1, {275, 728}}, {1, 1, {365, 728}}, {2, 3, {365, 624}},
                            {0, 6, {50, 468}},  {3, 6, {320, 468}}, {6, 6, {590, 468}}};
    for (const Place& p : places) {
        EXPECT_EQ(at(p.x, p.y)->getPosition(), p.at) << p.x << "," << p.y;
        EXPECT_EQ(Pyramid::positionOf(p.x, p.y, 90), p.at);
    }
    EXPECT_EQ(active(), bottomRowExcept({}));
    EXPECT_EQ(pyramid->getRowCount(), 7);
    for (int y = 0; y < 7; ++y) EXPECT_EQ(pyramid->getRows()[y].size(), y + 1);
}

TEST_F(PyramidTest, ExposureOrderAndItsUndo) {
    struct Row {
        std::vector<Pos> removed;
        std::vector<Pos> after;
        std::vector<Pos> afterUndo;  // every removal taken back, newest first
    };
    auto bottom = [](std::initializer_list<int> xs) {
        std::vector<Pos> out;
        for (int x : xs) out.emplace_back(x, 6);
        return out;
    };
    auto plus = [](std::vector<Pos> a, std::initializer_list<Pos> b) {
        a.insert(a.end(), b);
        return a;
    };
    // A taken card leaves the list and newly uncovered ones join at the end, left before right. An
    // undo drops the cards it covers and appends the returned one. In the second row, taking 3 and
    // 4 adds (3, 5); putting 4 back removes it and appends 4, then 3 follows, which gives 0, 1, 2,
    // 5, 6, 4, 3.
    const Row rows[] = {
        {{{3, 6}}, bottom({0, 1, 2, 4, 5, 6}), bottom({0, 1, 2, 4, 5, 6, 3})},
        {{{3, 6}, {4, 6}}, plus(bottom({0, 1, 2, 5, 6}), {{3, 5}}), bottom({0, 1, 2, 5, 6, 4, 3})},
        {{{2, 6}, {4, 6}, {3, 6}},
         plus(bottom({0, 1, 5, 6}), {{2, 5}, {3, 5}}),
         bottom({0, 1, 5, 6, 3, 4, 2})},
        {{{0, 6}, {1, 6}}, plus(bottom({2, 3, 4, 5, 6}), {{0, 5}}), bottom({2, 3, 4, 5, 6, 1, 0})},
        {{{6, 6}, {5, 6}}, plus(bottom({0, 1, 2, 3, 4}), {{5, 5}}), bottom({0, 1, 2, 3, 4, 5, 6})},
        // (3, 5) goes last and uncovers both (2, 4) and (3, 4); its undo covers them again.
        {{{2, 6}, {3, 6}, {4, 6}, {5, 6}, {2, 5}, {4, 5}, {3, 5}},
         plus(bottom({0, 1, 6}), {{2, 4}, {3, 4}}),
         bottom({0, 1, 6, 5, 4, 3, 2})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "removing " << row.removed.size() << " ending at "
                                        << row.removed.back().first << "," << row.removed.back().second);
        // Each row of the table needs a full deal, so the cards left by the one before are cleared
        // away first.
        pyramid = std::make_unique<Pyramid>(layer);
        layer->removeAllChildren();
        deal(plainDeal());
        // Fetched before take() empties the places; the same sprites go back through undo().
        std::vector<CardSprite*> sprites;
        for (const Pos& p : row.removed) sprites.push_back(at(p.first, p.second));

        EXPECT_FALSE(take(row.removed));
        EXPECT_EQ(active(), row.after);
        for (const Pos& p : row.removed) EXPECT_FALSE(pyramid->getRows()[p.second].isValid(p.first));

        // The index is tested before it is lowered, so the unsigned counter ends at 0 without
        // wrapping: two removals run as 1, then 0.
        for (std::size_t i = row.removed.size(); i-- > 0;) {
            pyramid->undo(sprites[i], row.removed[i].first, row.removed[i].second);
        }
        EXPECT_EQ(active(), row.afterUndo);
        // p refers into row.removed, so the pointer difference is its index and picks the sprite
        // that came from that place.
        for (const Pos& p : row.removed) EXPECT_EQ(at(p.first, p.second), sprites[&p - row.removed.data()]);
    }
}

TEST_F(PyramidTest, UndoOfOneCardCoversWhatItHadUncovered) {
    deal(plainDeal());
    CardSprite* middle = at(3, 5);
    take({{2, 6}, {3, 6}, {4, 6}, {5, 6}, {2, 5}, {4, 5}, {3, 5}});
    // (2, 4) rests on (2, 5) and (3, 5), and (3, 4) on (3, 5) and (4, 5). The one returned card
    // therefore covers both, though the other six places stay empty.
    pyramid->undo(middle, 3, 5);
    EXPECT_EQ(active(), (std::vector<Pos>{{0, 6}, {1, 6}, {6, 6}, {3, 5}}));
    // No frame is drawn after undo(), so the card has to be put at its place at once, without a
    // flight.
    EXPECT_EQ(middle->getPosition(), felt::Vec2(365, 520));

    // Places outside the rows, and a place that holds a card, are left alone.
    CardSprite* stray = CardSprite::create(nextCard(5));
    pyramid->undo(stray, 0, 7);
    pyramid->undo(stray, 9, 6);
    pyramid->undo(stray, 0, 6);
    EXPECT_EQ(stray->getParent(), nullptr);
    EXPECT_EQ(active(), (std::vector<Pos>{{0, 6}, {1, 6}, {6, 6}, {3, 5}}));
}

TEST_F(PyramidTest, OnlyTheApexClearsTheTableau) {
    deal(plainDeal());
    // -9 is no place in the tableau, so a write to x or y by the refused call would show.
    int x = -9, y = -9;
    EXPECT_FALSE(pyramid->removeTouchedCard(at(3, 5), x, y));  // covered: not taken, x and y untouched
    EXPECT_EQ(Pos(x, y), Pos(-9, -9));
    EXPECT_TRUE(pyramid->getRows()[5].isValid(3));

    // Taking 27 cards does not count as cleared; the answer turns true with the apex alone.
    EXPECT_FALSE(take(allButApex()));
    EXPECT_EQ(active(), (std::vector<Pos>{{0, 0}}));
    EXPECT_TRUE(take({{0, 0}}));
    EXPECT_TRUE(pyramid->getActiveCards().empty());
    EXPECT_FALSE(pyramid->setActiveCard(0, 7));  // rows outside the table change nothing
    EXPECT_FALSE(pyramid->setActiveCard(0, -1));
}

TEST_F(PyramidTest, HitTestingAnswersOnlyUncoveredCards) {
    deal(plainDeal());
    const felt::Rect middle = at(3, 5)->getBoundingBox();  // covered by (3, 6) and (4, 6)
    const felt::Rect left = at(3, 6)->getBoundingBox();
    // y grows upwards and the row below is drawn lower, so the top edge of (3, 5) stays in view
    // while it is covered.
    const felt::Vec2 topStrip(middle.getMidX(), middle.getMaxY() - 5);     // seen, but covered
    const felt::Vec2 overlap(left.getMaxX() - 10, middle.getMinY() + 10);  // on (3, 5) under (3, 6)
    const felt::Vec2 gap((left.getMaxX() + at(4, 6)->getBoundingBox().getMinX()) / 2, middle.getMinY() + 10);
    ASSERT_GT(at(4, 6)->getBoundingBox().getMinX(),
              left.getMaxX());  // the scale leaves a gap between neighbours

    struct Row {
        const char* name;
        felt::Vec2 point;
        CardSprite* before;  // the answer while (3, 5) is covered
        CardSprite* after;   // after (3, 6) and (4, 6) have gone
    };
    // The sprites are looked up now, before take(), so the `before` column can still name (3, 6).
    // The same points are tried again once the pair has gone, and the first three must then reach
    // (3, 5).
    const Row rows[] = {
        {"top strip of a covered card", topStrip, nullptr, at(3, 5)},
        {"covered part under an uncovered card", overlap, at(3, 6), at(3, 5)},
        {"covered card seen between two neighbours", gap, nullptr, at(3, 5)},
        {"centre of an uncovered card", at(0, 6)->getPosition(), at(0, 6), at(0, 6)},
        {"empty table", {620, 940}, nullptr, nullptr},
    };
    for (const Row& row : rows) EXPECT_EQ(pyramid->getTouchCard(row.point), row.before) << row.name;
    take({{3, 6}, {4, 6}});
    for (const Row& row : rows)
        EXPECT_EQ(pyramid->getTouchCard(row.point), row.after) << row.name << " (uncovered)";
}

TEST_F(PyramidTest, ScaleAndFaceChangesReachEveryCardOnTheTable) {
    deal(plainDeal());
    // Leaves two empty places in the bottom row, which both changes have to pass over.
    take({{3, 6}, {4, 6}});
    // The scale is static and reaches the dealt cards only through setCardScale(). The two factors
    // differ so that swapped axes would be noticed.
    CardSprite::sScaleX = 0.6f;
    CardSprite::sScaleY = 0.7f;
    pyramid->setCardScale();
    CardSprite::setFaceType(Settings::FACE3);
    pyramid->changeCardFaceType();
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x <= y; ++x) {
            CardSprite* sprite = at(x, y);
            if (!sprite) continue;
            EXPECT_FLOAT_EQ(sprite->getScaleX(), 0.6f);
            EXPECT_FLOAT_EQ(sprite->getScaleY(), 0.7f);
            const Card* card = sprite->getCard();
            felt::SpriteFrame* frame = felt::SpriteFrameCache::shared().getSpriteFrame(
                sprite->getFileName(card->type, card->number));
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(sprite->getTexture(), frame->getTexture());
        }
    }
    // The face type is static and outlives this test, so later tests get the first style back.
    CardSprite::setFaceType(Settings::FACE0);
}

// --- saved game ---------------------------------------------------------------------------------

class PyramidRestoreTest : public TableauFixture {
public:  // the damage table reaches into the saved record
    void SetUp() override {
        TableauFixture::SetUp();
        deal(plainDeal());
        // Gives the record both empty places and an uncovered card above the bottom row. The
        // uncovered list becomes (1, 6), (2, 6), (5, 6), (6, 6), (3, 5); (0, 5) stays covered by
        // (1, 6).
        take({{3, 6}, {4, 6}, {0, 6}});
        pyramid->save(saved, "p");
        // A layer of its own, so the restored sprites can be counted apart from the original ones.
        other = felt::Layer::create();
        scene->addChild(other);
    }

    // This accessor and the two below return references into `saved`, so a damage function changes
    // the record itself.
    VariantMap& record() { return saved["p"].asValueMap(); }
    VariantList& row(int y) { return record()["c_" + std::to_string(y)].asValueVector(); }
    VariantList& activeList() { return record()[ACTIVE_KEY].asValueVector(); }

    VariantMap saved;
    felt::Layer* other = nullptr;
};

TEST_F(PyramidRestoreTest, RoundTripKeepsPlacesAndUncoveredOrder) {
    EXPECT_EQ(record().at(COLS_NUM_KEY).asInt(), 7);
    EXPECT_EQ(activeList().size(), 5u);  // (1..2, 5..6 of row 6) and (3, 5)
    EXPECT_FALSE(row(6)[3].asValueMap().at(VALID_KEY).asBool());
    // An empty place keeps just its valid flag and no card fields.
    EXPECT_EQ(row(6)[3].asValueMap().size(), 1u);

    Pyramid restored(nullptr);
    ASSERT_TRUE(restored.restore(other, saved, "p"));
    // 28 cards dealt less the three taken in SetUp().
    EXPECT_EQ(other->getChildrenCount(), 25u);
    ASSERT_EQ(restored.getActiveCards().size(), pyramid->getActiveCards().size());
    for (std::size_t i = 0; i < restored.getActiveCards().size(); ++i) {
        const auto& a = restored.getActiveCards()[i];
        const auto& b = pyramid->getActiveCards()[i];
        EXPECT_EQ(Pos(a->x, a->y), Pos(b->x, b->y));
        EXPECT_TRUE(a->sprite->getCard()->isSame(*b->sprite->getCard()));
        EXPECT_EQ(a->sprite->getParent(), other);
    }
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x <= y; ++x) {
            CardSprite* mine = at(x, y);
            CardSprite* theirs = restored.getRows()[y].getSprite(x);
            ASSERT_EQ(mine == nullptr, theirs == nullptr) << x << "," << y;
            if (!mine) continue;
            EXPECT_EQ(theirs->getPosition(), mine->getPosition());
            EXPECT_EQ(theirs->getCard()->status, Card::OPENED);
        }
    }
    VariantMap again;
    restored.save(again, "p");
    // Saving again must give an equal map, which also catches differences the comparisons above do
    // not look at.
    EXPECT_EQ(again, saved);

    // The restored tableau plays on: (3, 5) is uncovered and taking it uncovers nothing yet.
    int x = 0, y = 0;
    // (2, 5) and (4, 5) are still there, so (2, 4) and (3, 4) remain covered.
    EXPECT_FALSE(restored.removeTouchedCard(restored.getRows()[5].getSprite(3), x, y));
    EXPECT_EQ(Pos(x, y), Pos(3, 5));
}

TEST_F(PyramidRestoreTest, DamagedRecordsAreRefusedAndLeaveNothingBehind) {
    struct Row {
        const char* name;
        std::function<void(PyramidRestoreTest&)> damage;
    };
    // The damage runs from missing keys and wrong types, through values out of range, to records
    // that are well formed but contradict themselves. Text such as "7" is refused although it
    // reads as a number. In the last row of the table, pop_back() drops (3, 5), which is uncovered
    // and must be listed.
    const Row rows[] = {
        {"no pyramid", [](auto& t) { t.saved.erase("p"); }},
        {"pyramid not a map", [](auto& t) { t.saved["p"] = 5; }},
        {"no row count", [](auto& t) { t.record().erase(COLS_NUM_KEY); }},
        {"eight rows", [](auto& t) { t.record()[COLS_NUM_KEY] = 8; }},
        {"no rows", [](auto& t) { t.record()[COLS_NUM_KEY] = 0; }},
        {"row count as text", [](auto& t) { t.record()[COLS_NUM_KEY] = "7"; }},
        {"a row missing", [](auto& t) { t.record().erase("c_3"); }},
        {"a row too long", [](auto& t) { t.row(6).push_back(t.row(6)[0]); }},
        {"a row too short", [](auto& t) { t.row(2).pop_back(); }},
        {"a place not a map", [](auto& t) { t.row(1)[0] = 3; }},
        {"number 14", [](auto& t) { t.row(6)[1].asValueMap()[NUMBER_KEY] = 14; }},
        {"number 0", [](auto& t) { t.row(6)[1].asValueMap()[NUMBER_KEY] = 0; }},
        {"suit 4", [](auto& t) { t.row(5)[0].asValueMap()[TYPE_KEY] = 4; }},
        {"no status", [](auto& t) { t.row(4)[0].asValueMap().erase(STATUS_KEY); }},
        {"number as text", [](auto& t) { t.row(4)[1].asValueMap()[NUMBER_KEY] = "4"; }},
        {"a card gone from under a card", [](auto& t) { t.row(5)[0].asValueMap()[VALID_KEY] = false; }},
        {"no uncovered list", [](auto& t) { t.record().erase(ACTIVE_KEY); }},
        {"uncovered x outside the row", [](auto& t) { t.activeList()[0].asValueMap()[X_KEY] = 7; }},
        {"uncovered y negative", [](auto& t) { t.activeList()[0].asValueMap()[Y_KEY] = -1; }},
        {"uncovered x as text", [](auto& t) { t.activeList()[0].asValueMap()[X_KEY] = "1"; }},
        {"uncovered entry not a map", [](auto& t) { t.activeList()[0] = 1; }},
        {"uncovered place is empty",
         [](auto& t) {
             // (3, 6) was taken in SetUp(), so the entry points at a place without a card.
             t.activeList()[0].asValueMap()[X_KEY] = 3;
             t.activeList()[0].asValueMap()[Y_KEY] = 6;
         }},
        {"a card listed twice", [](auto& t) { t.activeList()[1] = Variant(t.activeList()[0]); }},
        {"a covered card listed",
         [](auto& t) {
             // (3, 6) has gone but (2, 6) still lies on (2, 5), and one covering card is enough.
             t.activeList()[0].asValueMap()[X_KEY] = 2;
             t.activeList()[0].asValueMap()[Y_KEY] = 5;
         }},
        {"an uncovered card not listed", [](auto& t) { t.activeList().pop_back(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Copied before the damage and put back at the end of the loop, so the faults do not add
        // up.
        VariantMap good = saved;
        row.damage(*this);
        Pyramid restored(nullptr);
        EXPECT_FALSE(restored.restore(other, saved, "p"));
        // A fault found late, as in the uncovered list, must leave no sprites behind from rows
        // read before it.
        EXPECT_EQ(other->getChildrenCount(), 0u);
        EXPECT_TRUE(restored.getActiveCards().empty());
        EXPECT_EQ(restored.getRowCount(), 0);
        saved = good;
    }
}

}  // namespace
