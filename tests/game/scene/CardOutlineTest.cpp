// The frame that shows what a gesture will do: around the partner a held card would pair with if
// let go now, and around the card chosen while its partners are greyed. Checked against what the
// release really does (random gestures on random deals), against the frame's pixels, and for every
// way a choice ends.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "felt/backend/HeadlessView.h"
#include "felt/io/KeyValueStore.h"
#include "game/scene/SceneFixture.h"
#include "history/Command.h"
#include "scene/CardOutline.h"

using scenetest::dealOf;

namespace {

const felt::Vec2 kEmptyTable{40, 650};

// Rows 0-5 whose cards never take part: Kings, Queens and Jacks, 10s, 9s and one 8 lie covered.
const std::vector<std::string> kCoveredRows = {"s13", "h13", "d13", "c13", "s12", "h12", "d12",
                                               "c12", "s11", "h11", "d11", "c11", "s10", "h10",
                                               "d10", "c10", "s09", "h09", "d09", "c09", "s08"};

std::vector<std::string> withBottomRow(const std::vector<std::string>& row6) {
    std::vector<std::string> pyramid = kCoveredRows;
    pyramid.insert(pyramid.end(), row6.begin(), row6.end());
    return pyramid;
}

// c06 lies beside its two partners d07 and h07; nothing else pairs on the table.
const std::vector<Card> kTwoPartners = dealOf(withBottomRow({"c06", "d07", "h07", "c01", "c02", "s03", "d04"}), {});
// c06 beside d07, its only partner.
const std::vector<Card> kOnePartner = dealOf(withBottomRow({"c06", "d07", "c01", "c02", "s03", "d04", "h05"}), {});

class CardOutlineTest : public scenetest::SceneFixture {
protected:
    CardOutline* outline() const { return dynamic_cast<CardOutline*>(game->getChildByTag(CardOutline::TAG)); }
    // The card framed now and how, as names: "" when nothing is.
    std::string framed() const {
        const std::optional<CardOutline::Target> target = outline()->target();
        if (!target) return "";
        return scenetest::faceName(*target->card->getCard()) +
               (target->kind == CardOutline::Kind::DROP ? " drop" : " chosen");
    }
    felt::Image picture() { return static_cast<felt::HeadlessView*>(view())->capture(); }
    // The picture's pixel at the design point (the picture's rows run from the top).
    static felt::Color4B pixel(const felt::Image& image, felt::Vec2 point) {
        return image.pixelAt(static_cast<int>(point.x), image.height - 1 - static_cast<int>(point.y));
    }
    // A point in the middle of the frame's band, left of `card`'s box at half its height.
    static felt::Vec2 onBand(const CardSprite* card) {
        const felt::Rect box = card->getBoundingBox();
        return {box.getMinX() - CardOutline::GAP - CardOutline::WIDTH / 2, box.getMidY()};
    }
    static bool sameRgb(felt::Color4B a, felt::Color4B b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
};

TEST_F(CardOutlineTest, AHeldCardFramesThePartnerItWouldTakeOnlyWhileItLiesOnIt) {
    // Each step moves the held c06 (from the bottom row's first place) by `offset` and names what is
    // framed then.
    struct Step {
        felt::Vec2 offset;
        const char* framed;
    };
    struct Case {
        const char* what;
        const std::vector<Card>* deal;
        std::vector<Step> steps;
        const char* taken;  // the partner the release takes, "" for none
    };
    const felt::Vec2 right(90, 0);
    const std::vector<Case> cases = {
        {"a drag over both partners ends on the second",
         &kTwoPartners,
         {{{0, 0}, ""},
          {{30, 0}, ""},  // still a tap, which would offer both partners
          {right + felt::Vec2(0, 5), "d07 drop"},
          {right * 2, "h07 drop"},
          {right * 2 + felt::Vec2(0, 140), ""}},  // lifted off it
         ""},
        {"a drag let go on its partner",
         &kTwoPartners,
         {{right * 1.5f, "d07 drop"}, {right * 2, "h07 drop"}},
         "h07"},
        {"a tap that lies on the only partner takes it",
         &kOnePartner,
         {{{30, 0}, "d07 drop"}},
         "d07"},
        {"a card on a card that does not pair frames nothing",
         &kOnePartner,
         {{right * 2, ""}, {right * 3, ""}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(*c.deal);
        const felt::Vec2 from = centre(0, 6);
        view()->touchBegan(1, from);
        frames(1);
        for (const Step& step : c.steps) {
            view()->touchMoved(1, from + step.offset);
            frames(1);
            EXPECT_EQ(framed(), step.framed) << step.offset.x << "," << step.offset.y;
            picture();  // a headless table is drawn only when asked
            EXPECT_EQ(outline()->isShown(), *step.framed != '\0');
        }
        view()->touchEnded(1, from + c.steps.back().offset);
        frames(1);
        EXPECT_EQ(framed(), "");
        idle();
        picture();
        EXPECT_FALSE(outline()->isShown());
        if (*c.taken) {
            ASSERT_EQ(game->historyRef().size(), 1u);
            EXPECT_EQ(scenetest::faceName(Command(game->historyRef().getCommands()[0].asValueMap()).getToCard()), c.taken);
        } else if (game->getMoveStatus() != MOVE_STATUS::TINT) {
            EXPECT_EQ(game->historyRef().size(), 0u);
        }
    }
}

TEST_F(CardOutlineTest, TheFrameForetellsEveryReleaseOfRandomGestures) {
    // Whatever is framed just before a release is the partner that release takes, and a release that
    // takes a partner the held card lay on had that partner framed.
    std::mt19937 random(20250611);
    int framedReleases = 0, unframedPairs = 0;
    for (int game_ = 0; game_ < 16; ++game_) {
        std::vector<Card> deal = testsupport::pack();
        std::shuffle(deal.begin(), deal.end(), random);
        start(testsupport::asDealt(std::move(deal)));
        for (int gesture = 0; gesture < 40 && game->getMoveStatus() == MOVE_STATUS::MOVE; ++gesture) {
            if (messageDialog()) break;  // the dead end
            if (random() % 4 == 0 && game->getDrawMenuItem()->isEnabled()) {
                tapDraw();
                idle();
                continue;
            }
            std::vector<CardSprite*> open;
            for (const auto& entry : game->getPyramid()->getActiveCards()) open.push_back(entry->sprite);
            for (CardSprite* waste : {game->getDeck()->getCard1(), game->getDeck()->getCard2()})
                if (waste) open.push_back(waste);
            auto uniform = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
            const CardSprite* chosen = open[uniform(static_cast<int>(open.size()))];
            const felt::Vec2 from = chosen->getPosition();
            // Mostly at one of its partners, else at any open card.
            std::vector<const CardSprite*> partners;
            for (const CardSprite* card : open)
                if (card->getCard()->number + chosen->getCard()->number == 13) partners.push_back(card);
            const CardSprite* aim = !partners.empty() && uniform(4) != 0
                                        ? partners[uniform(static_cast<int>(partners.size()))]
                                        : open[uniform(static_cast<int>(open.size()))];
            const felt::Vec2 jitter(static_cast<float>(uniform(81) - 40), static_cast<float>(uniform(81) - 40));
            const felt::Vec2 to = uniform(5) == 0
                                      ? felt::Vec2(static_cast<float>(uniform(640)), static_cast<float>(uniform(960)))
                                      : aim->getPosition() + jitter;
            const int steps = 1 + uniform(6);

            view()->touchBegan(1, from);
            frames(1);
            CardSprite* held = game->getTouchedCard();
            ASSERT_NE(held, nullptr) << "an open card takes the touch";
            for (int i = 1; i <= steps; ++i) {
                view()->touchMoved(1, from + (to - from) * (static_cast<float>(i) / steps));
                frames(1);
            }
            const std::optional<CardOutline::Target> foretold = outline()->target();
            // Named now: a pair's partner leaves the table (and memory) once let go.
            const std::string foretoldName = foretold ? scenetest::faceName(*foretold->card->getCard()) : "";
            // The cards the held one lies on now, by their faces.
            std::map<std::string, bool> liesOn;
            for (CardSprite* card : open)
                if (card != held)
                    liesOn[scenetest::faceName(*card->getCard())] =
                        held->getBoundingBox().intersectsRect(card->getBoundingBox());
            const std::string heldName = scenetest::faceName(*held->getCard());
            const std::size_t before = game->historyRef().size();
            view()->touchEnded(1, to);
            frames(1);

            std::string partner;  // the other card of the pair just taken, if any
            if (game->historyRef().size() > before) {
                const Command move(game->historyRef().getCommands().back().asValueMap());
                if (move.getType() == Command::REMOVE_CARDS && move.getToX() != Command::NO_CARD_POS) {
                    const std::string a = scenetest::faceName(move.getFromCard());
                    const std::string b = scenetest::faceName(move.getToCard());
                    partner = a == heldName ? b : a;
                }
            }
            const std::string trace = heldName + " to " + std::to_string(to.x) + "," + std::to_string(to.y);
            if (foretold) {
                ++framedReleases;
                EXPECT_EQ(foretold->kind, CardOutline::Kind::DROP) << trace;
                EXPECT_EQ(partner, foretoldName) << trace;
            } else if (!partner.empty()) {
                EXPECT_FALSE(liesOn[partner]) << trace << ": took " << partner << ", which was not framed";
            }
            unframedPairs += !foretold && !partner.empty() ? 1 : 0;
            idle();
            if (game->getMoveStatus() == MOVE_STATUS::TINT) {
                tap(kEmptyTable);  // drops the choice
                idle();
            }
            ASSERT_FALSE(outline()->target()) << trace;
        }
    }
    // The gestures reached both kinds of release.
    EXPECT_GT(framedReleases, 20);
    EXPECT_GT(unframedPairs, 0);
}

TEST_F(CardOutlineTest, TheChosenCardIsFramedUntilTheChoiceEnds) {
    enum class End { CHOOSE, TOUCH_TABLE, DRAW, HINT };
    for (End end : {End::CHOOSE, End::TOUCH_TABLE, End::DRAW, End::HINT}) {
        SCOPED_TRACE(static_cast<int>(end));
        felt::KeyValueStore::shared().setFloat("speedKey", 0.3f);
        start(kTwoPartners);
        CardSprite* six = at(0, 6);
        const felt::Vec2 home = six->getPosition();
        view()->touchBegan(1, home);
        frames(1);
        view()->touchMoved(1, home + felt::Vec2(30, 0));
        frames(1);
        view()->touchEnded(1, home + felt::Vec2(30, 0));
        frames(1);
        ASSERT_EQ(game->getMoveStatus(), MOVE_STATUS::TINT);
        EXPECT_EQ(framed(), "c06 chosen");
        frames(3);
        // The frame follows the card while it glides back.
        ASSERT_TRUE(six->getNumberOfRunningActions() > 0);
        EXPECT_TRUE(sameRgb(pixel(picture(), onBand(six)), CardOutline::colourOf(CardOutline::Kind::CHOSEN)));
        idle();
        EXPECT_EQ(six->getPosition(), home);
        EXPECT_EQ(framed(), "c06 chosen");
        const felt::Image chosen = picture();
        if (end == End::CHOOSE) shoot("outline_chosen.png");
        EXPECT_TRUE(sameRgb(pixel(chosen, onBand(six)), CardOutline::colourOf(CardOutline::Kind::CHOSEN)));
        // The greyed partners keep their tint under the frame's rule.
        EXPECT_EQ(at(1, 6)->getColor(), felt::Color3B(180, 180, 180));

        switch (end) {
            case End::CHOOSE:
                tap(centre(2, 6));
                break;
            case End::TOUCH_TABLE:
                tap(kEmptyTable);
                break;
            case End::DRAW:
                tapDraw();
                break;
            case End::HINT:
                tapHint();
                break;
        }
        EXPECT_EQ(framed(), "");
        idle();
        if (end != End::CHOOSE) {
            EXPECT_FALSE(sameRgb(pixel(picture(), onBand(six)), CardOutline::colourOf(CardOutline::Kind::CHOSEN)));
        } else {
            picture();
        }
        EXPECT_FALSE(outline()->isShown());
    }
}

TEST_F(CardOutlineTest, TheDropFrameIsDrawnAroundThePartnerUnderTheHeldCard) {
    start(kTwoPartners);
    CardSprite* partner = at(2, 6);
    const felt::Vec2 band = onBand(partner);
    const felt::Color4B drop = CardOutline::colourOf(CardOutline::Kind::DROP);
    const felt::Image before = picture();
    EXPECT_FALSE(sameRgb(pixel(before, band), drop));

    const felt::Vec2 home = centre(0, 6);
    view()->touchBegan(1, home);
    frames(1);
    view()->touchMoved(1, partner->getPosition());
    frames(1);
    ASSERT_EQ(framed(), "h07 drop");
    const felt::Image held = picture();
    shoot("outline_drop.png");
    EXPECT_TRUE(sameRgb(pixel(held, band), drop));
    // The held card lies over the frame: its middle shows the card, not the band.
    EXPECT_FALSE(sameRgb(pixel(held, partner->getPosition()), drop));

    // Back where it came from, the frame goes and the cards look as before (the clock has started:
    // only the table between the bars is compared).
    view()->touchMoved(1, home);
    frames(1);
    view()->touchEnded(1, home);
    idle();
    const felt::Image after = picture();
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(after.height, before.height);
    int differ = 0;
    for (int y = 100; y < 880; ++y)
        for (int x = 0; x < after.width; ++x)
            differ += sameRgb(pixel(after, felt::Vec2(x, y)), pixel(before, felt::Vec2(x, y))) ? 0 : 1;
    EXPECT_EQ(differ, 0);
}

}  // namespace
