// A table layer with a Pyramid dealt from a literal list of 28 numbers (apex first, then row by row,
// left to right), on the headless director. Suits are handed out so that no card repeats.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cards/CardSprite.h"
#include "game/cards/CardSceneFixture.h"
#include "tableau/Pyramid.h"

namespace tableautest {

using Pos = std::pair<int, int>;  // (x, y)

// A deal whose uncovered row makes no pair by itself: row 6 is 1 2 3 4 5 6 1 ... (no King, no 13).
inline std::array<int, 28> plainDeal() {
    return {9,                          // apex
            9,  9,                      // row 1
            10, 10, 10,                 // row 2
            10, 11, 11, 11,             // row 3
            11, 12, 12, 12, 12,         // row 4
            2,  2,  3,  3,  4,  4,      // row 5
            1,  2,  3,  4,  5,  6, 1};  // row 6
}

class TableauFixture : public cardtest::CardSceneFixture {
protected:
    static constexpr float kDealStartX = 320;
    static constexpr float kDealStartY = 100;

    void SetUp() override {
        CardSceneFixture::SetUp();
        pyramid = std::make_unique<Pyramid>(layer);
    }
    void TearDown() override {
        pyramid.reset();
        CardSceneFixture::TearDown();
    }

    // A card of `number` whose suit has not been used for that number yet.
    Card nextCard(int number) {
        Card card(number, static_cast<Card::Type>(suitsUsed[number]++ % 4));
        card.status = Card::OPENED;
        return card;
    }

    // Deals the 28 numbers the way the scene does and lets the cards land.
    void deal(const std::array<int, 28>& numbers) {
        float width = 0;  // the apex sprite's unscaled width
        std::size_t k = 0;
        for (int y = 0; y < Pyramid::ROWS; ++y) {
            for (int i = 0; i <= y; ++i) {
                CardSprite* sprite = CardSprite::create(nextCard(numbers[k++]));
                if (y == 0) width = sprite->getContentSize().width;
                const float x = 320 - width * static_cast<float>(y) / 2 + width * static_cast<float>(i);
                pyramid->initAdd(x, y, sprite, {kDealStartX, kDealStartY});
            }
        }
        pyramid->initEnd();
        settle();
    }

    CardSprite* at(int x, int y) const { return pyramid->getRows()[y].getSprite(x); }

    std::vector<Pos> active() const {
        std::vector<Pos> out;
        for (const auto& entry : pyramid->getActiveCards()) out.emplace_back(entry->x, entry->y);
        return out;
    }

    static std::vector<Pos> bottomRowExcept(std::initializer_list<int> gone) {
        std::vector<Pos> out;
        for (int x = 0; x < 7; ++x) {
            bool skip = false;
            for (int g : gone) skip = skip || g == x;
            if (!skip) out.emplace_back(x, 6);
        }
        return out;
    }

    // Takes cards off the table as a player would (no animation); answers whether the apex went.
    bool take(const std::vector<Pos>& cards) {
        bool cleared = false;
        for (const Pos& p : cards) {
            int x = -9, y = -9;
            CardSprite* sprite = at(p.first, p.second);
            EXPECT_NE(sprite, nullptr) << p.first << "," << p.second;
            cleared = pyramid->removeTouchedCard(sprite, x, y);
            EXPECT_EQ(Pos(x, y), p);
        }
        return cleared;
    }

    // Every card but the apex, bottom row first: the apex is then the only uncovered card.
    static std::vector<Pos> allButApex() {
        std::vector<Pos> out;
        for (int y = 6; y >= 1; --y) {
            for (int x = 0; x <= y; ++x) out.emplace_back(x, y);
        }
        return out;
    }

    std::unique_ptr<Pyramid> pyramid;
    int suitsUsed[14] = {};
};

}  // namespace tableautest
