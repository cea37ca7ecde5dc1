/*
 * Checks which picture a card sprite shows in each status, and how its flip, move and removal run
 * frame by frame. Scale, back image, back rectangle and face style are static members of
 * CardSprite, so a test sets them before it makes a sprite, and a sprite made earlier keeps its
 * look until one of its own methods is called. Time passes only through counted frames of 1/60 s,
 * and the expected values in the animation tests follow from those counts.
 */
#include "cards/CardSprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "cards/ParticleUtil.h"
#include "felt/scene/ParticleSystem.h"
#include "felt/scene/SpriteFrame.h"
#include "felt/scene/SpriteFrameCache.h"
#include "game/cards/CardSceneFixture.h"

using cardtest::CardSceneFixture;
using felt::RefPtr;

namespace {

Card cardOf(int number, Card::Type type, int status) {
    Card card(number, type);
    card.status = status;
    return card;
}

class CardSpriteTest : public CardSceneFixture {
protected:
    // The returned reference keeps the sprite alive after it leaves the layer, so a test can still
    // ask a removed card for its parent and its running actions.
    RefPtr<CardSprite> make(int number, Card::Type type, int status) {
        RefPtr<CardSprite> sprite = CardSprite::create(cardOf(number, type, status));
        layer->addChild(sprite);
        return sprite;
    }
};

TEST_F(CardSpriteTest, FaceFrameNames) {
    struct Row {
        Card::Type type;
        int number;
        const char* name;
    };
    // A name is the letter of the suit and the number in two digits, so 1 gives 01 and 10 stays
    // 10. A card of type NONE gets the same name as a spade.
    const Row rows[] = {
        {Card::CLUBS, 1, "c01.png"},  {Card::DIAMONDS, 10, "d10.png"}, {Card::HEARTS, 13, "h13.png"},
        {Card::SPADES, 1, "s01.png"}, {Card::NONE, 1, "s01.png"},
    };
    RefPtr<CardSprite> sprite = make(1, Card::CLUBS, Card::OPENED);
    // The name comes from the arguments and not from the sprite's own card, so one ace of clubs
    // serves for all rows.
    for (const Row& row : rows) EXPECT_EQ(sprite->getFileName(row.type, row.number), row.name);
}

TEST_F(CardSpriteTest, CreateCopiesTheCardAndShowsFaceOrBack) {
    CardSprite::sScaleX = 0.8f;
    CardSprite::sScaleY = 1.1f;
    RefPtr<CardSprite> up = make(5, Card::HEARTS, Card::OPENED);
    RefPtr<CardSprite> down = make(6, Card::SPADES, Card::NOT_OPENED);

    EXPECT_EQ(up->getCard()->number, 5);
    EXPECT_EQ(up->getCard()->type, Card::HEARTS);
    EXPECT_EQ(up->getCard()->status, Card::OPENED);
    EXPECT_FLOAT_EQ(up->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(up->getScaleY(), 1.1f);
    felt::SpriteFrame* h05 = felt::SpriteFrameCache::shared().getSpriteFrame("h05.png");
    ASSERT_NE(h05, nullptr);
    EXPECT_EQ(up->getTexture(), h05->getTexture());
    EXPECT_EQ(up->getTextureRect(), h05->getRect());
    EXPECT_TRUE(showsBack(down));

    // The back may show only a part of its image.
    CardSprite::sbHasBgRect = true;
    // Starts at x 10, so it cannot be mistaken for a rectangle that begins at the image's corner.
    CardSprite::sBgRect = felt::Rect(10, 0, 150, 100);
    RefPtr<CardSprite> partial = make(7, Card::CLUBS, Card::NOT_OPENED);
    EXPECT_EQ(partial->getTextureRect(), CardSprite::sBgRect);

    // setScale applies the statics to any sprite and ignores a missing one.
    CardSprite::sScaleX = CardSprite::sScaleY = 0.5f;
    CardSprite::setScale(down.get());
    CardSprite::setScale(nullptr);
    EXPECT_FLOAT_EQ(down->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(down->getScaleY(), 0.5f);

    // The map starts with one unrelated entry. A size of 3 afterwards fits two keys of the card
    // added beside it, not a map that was replaced.
    VariantMap map{{"x", 1}};
    up->getValueMap(map);
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.at(NUMBER_KEY).asInt(), 5);
}

TEST_F(CardSpriteTest, FaceTypeSwapsTheAtlasBehindTheSameNames) {
    felt::SpriteFrameCache& cache = felt::SpriteFrameCache::shared();
    // An empty cache and a face type of -1, which is no style used here, make the next setFaceType
    // load an atlas instead of finding it loaded.
    cache.removeAllSpriteFrames();
    CardSprite::sCardFaceType = -1;

    CardSprite::setFaceType(Settings::FACE0);
    EXPECT_EQ(CardSprite::sCardFaceType, 0);
    felt::SpriteFrame* first = cache.getSpriteFrame("c01.png");
    ASSERT_NE(first, nullptr);
    RefPtr<CardSprite> up = make(1, Card::CLUBS, Card::OPENED);
    RefPtr<CardSprite> down = make(2, Card::CLUBS, Card::NOT_OPENED);
    felt::Texture* style0 = up->getTexture();

    CardSprite::setFaceType(Settings::FACE0);  // loaded already: the frames stay the same objects
    EXPECT_EQ(cache.getSpriteFrame("c01.png"), first);

    CardSprite::setFaceType(Settings::FACE2);
    EXPECT_EQ(CardSprite::sCardFaceType, 2);
    felt::SpriteFrame* swapped = cache.getSpriteFrame("c01.png");
    ASSERT_NE(swapped, nullptr);
    // Both atlases use the same frame names, so only the texture behind the name tells the styles
    // apart.
    EXPECT_NE(swapped->getTexture(), style0);
    EXPECT_EQ(up->getTexture(), style0);  // keeps its picture until told
    up->changeFaceType();
    EXPECT_EQ(up->getTexture(), swapped->getTexture());
    // A hidden card must go on showing its back. Drawing the new face here would give the card
    // away.
    down->changeFaceType();
    EXPECT_TRUE(showsBack(down));

    // The face type and the frame cache are shared by the whole process, so the first style is put
    // back for the tests that follow.
    CardSprite::setFaceType(Settings::FACE0);
}

TEST_F(CardSpriteTest, StateChangesOnlyInTheirState) {
    enum Op { CLOSE, CHANGE_BG, CHANGE_FACE, OPEN };
    struct Row {
        int status;
        Op op;
        int expectedStatus;
        bool changes;  // the picture is replaced
        bool back;     // what is shown afterwards
    };
    // The rows show that an operation acts only from certain statuses. Closing works on a card
    // that is open or still opening, but leaves one that is already closing to its animation.
    // Changing the back of a closing card, however, draws the back at once and sets the status to
    // NOT_OPENED. An open card ignores a new back.
    const Row rows[] = {
        {Card::OPENED, CLOSE, Card::NOT_OPENED, true, true},
        {Card::OPENING, CLOSE, Card::NOT_OPENED, true, true},
        {Card::NOT_OPENED, CLOSE, Card::NOT_OPENED, false, true},
        {Card::CLOSING, CLOSE, Card::CLOSING, false, true},
        {Card::CLOSING, CHANGE_BG, Card::NOT_OPENED, true, true},
        {Card::NOT_OPENED, CHANGE_BG, Card::NOT_OPENED, true, true},
        {Card::OPENED, CHANGE_BG, Card::OPENED, false, false},
        {Card::NOT_OPENED, CHANGE_FACE, Card::NOT_OPENED, false, true},
        {Card::NOT_OPENED, OPEN, Card::OPENED, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "status " << row.status << " op " << row.op);
        // Must be off while the sprite is made, so that a hidden card starts with the whole back
        // and a later redraw shows as a different rectangle.
        CardSprite::sbHasBgRect = false;
        RefPtr<CardSprite> sprite = make(9, Card::DIAMONDS, row.status);
        // A new back (a part of the image) tells a redrawn back from the old one.
        CardSprite::sbHasBgRect = true;
        CardSprite::sBgRect = felt::Rect(0, 0, 150, 100);
        // Taken after the statics have changed and before the operation, so a difference found
        // later comes from the operation alone.
        const felt::Rect before = sprite->getTextureRect();
        switch (row.op) {
            case CLOSE:
                sprite->closeNoAnimation();
                break;
            case CHANGE_BG:
                sprite->changeBg();
                break;
            case CHANGE_FACE:
                sprite->changeFaceType();
                break;
            case OPEN:
                sprite->openNoAnimation();
                break;
        }
        EXPECT_EQ(sprite->getCard()->status, row.expectedStatus);
        EXPECT_EQ(sprite->getTextureRect() != before, row.changes);
        // A back drawn by the operation has the new partial rectangle, while a back left alone is
        // still the old one. Either counts as showing the back.
        const bool back = sprite->getTextureRect() == CardSprite::sBgRect || showsBack(sprite);
        EXPECT_EQ(back, row.back);
    }
}

TEST_F(CardSpriteTest, WithoutABackImageAHiddenCardIsBlankNotItsFace) {
    CardSprite::sBgPath = "no-such-back.png";
    RefPtr<CardSprite> fresh = make(10, Card::CLUBS, Card::NOT_OPENED);
    // Covers the second way to a hidden card: this one already shows a face, so closing it must
    // take that texture away and not merely fail to load another.
    RefPtr<CardSprite> closed = make(11, Card::HEARTS, Card::OPENED);
    closed->closeNoAnimation();
    for (CardSprite* sprite : {fresh.get(), closed.get()}) {
        EXPECT_EQ(sprite->getTexture(), nullptr);
        // Even without a texture the sprite keeps the size of a card.
        EXPECT_EQ(sprite->getContentSize(), felt::Size(90, 128));
    }
}

TEST_F(CardSpriteTest, FlipShowsTheNewSideAfterTheFirstHalf) {
    struct Row {
        bool open;
        int startStatus, during, after;
        float firstAngle;  // after one frame of the first half
        float endAngle;
    };
    // The first half turns 90 degrees in 0.02 s. One frame of 1/60 s is 0.0167 s, or 0.833 of that
    // half, which gives 75 degrees, with a minus sign when closing.
    const Row rows[] = {
        {true, Card::NOT_OPENED, Card::OPENING, Card::OPENED, 75.0f, 360.0f},
        {false, Card::OPENED, Card::CLOSING, Card::NOT_OPENED, -75.0f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.open ? "open" : "close");
        RefPtr<CardSprite> sprite = make(3, Card::HEARTS, row.startStatus);
        const bool startedBack = showsBack(sprite);
        sprite->runAction(sprite->getOpenAction(row.open, true));
        EXPECT_EQ(sprite->getCard()->status, row.during);  // at once

        frames(1);  // 1/60 s: still edge-on-wards with the old picture
        EXPECT_EQ(sprite->getCard()->status, row.during);
        EXPECT_EQ(showsBack(sprite), startedBack);
        EXPECT_NEAR(sprite->getFlipAngle(), row.firstAngle, 0.5f);

        frames(1);  // past 0.02 s: the first half is over, the new side is shown
        EXPECT_EQ(sprite->getCard()->status, row.during);
        EXPECT_EQ(showsBack(sprite), !startedBack);

        // Six frames in all, 0.1 s, by which time the second half must be over and the final
        // status set.
        frames(4);
        EXPECT_EQ(sprite->getCard()->status, row.after);
        EXPECT_EQ(showsBack(sprite), !startedBack);
        // Compares angles as directions: adding 720 keeps the dividend positive, and the remainder
        // makes a full turn of 360 equal to 0.
        EXPECT_NEAR(std::fmod(sprite->getFlipAngle() + 720.0f, 360.0f), std::fmod(row.endAngle, 360.0f),
                    0.01f);
        EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(CardSpriteTest, MoveToEndsAtZOrderZero) {
    RefPtr<CardSprite> sprite = make(4, Card::CLUBS, Card::OPENED);
    sprite->setPosition(100, 100);
    // The argument is a step and not a target: 100 + 15 and 100 - 5 give (115, 95).
    sprite->touchMoved({15, -5});
    EXPECT_EQ(sprite->getPosition(), felt::Vec2(115, 95));

    sprite->setLocalZOrder(2);
    sprite->moveTo({300, 400}, 0.1f);
    // Three frames are 0.05 s of the 0.1 s move, so the card must still have its raised z-order.
    // Four more make 0.117 s, past the end, where the order drops to 0.
    frames(3);
    EXPECT_EQ(sprite->getLocalZOrder(), 2);
    frames(4);
    EXPECT_EQ(sprite->getPosition(), felt::Vec2(300, 400));
    EXPECT_EQ(sprite->getLocalZOrder(), 0);
}

TEST_F(CardSpriteTest, RemovalEffectFadesAndRemovesWithOrWithoutParticles) {
    const std::string particleFile =
        (std::filesystem::temp_directory_path() / "tavolin8-test-burst.plist").string();
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // the disk before a sprite asks for the effect.
    std::ofstream(particleFile) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                   "<key>duration</key><real>0.1</real><key>life</key><real>0.2</real>"
                                   "</dict></plist>\n";
    for (const std::string& path : {std::string(), particleFile}) {
        SCOPED_TRACE(path.empty() ? "no effect" : "particles");
        ParticleUtil::setPath(path);
        RefPtr<CardSprite> sprite = make(8, Card::SPADES, Card::OPENED);
        sprite->setPosition(200, 300);
        // Counted with the card already on the layer. One child more after the call means that the
        // burst was added while the card is still there to fade.
        const std::size_t before = layer->getChildrenCount();
        sprite->dispParticleAndRemove();

        felt::ParticleSystem* particles = nullptr;
        for (felt::Node* child : layer->getChildren()) {
            if (auto* p = dynamic_cast<felt::ParticleSystem*>(child)) particles = p;
        }
        EXPECT_EQ(particles != nullptr, !path.empty());
        if (particles) {
            EXPECT_EQ(particles->getLocalZOrder(), 3);
            EXPECT_EQ(particles->getPosition(), felt::Vec2(200, 300));
            EXPECT_TRUE(particles->isAutoRemoveOnFinish());
            EXPECT_EQ(layer->getChildrenCount(), before + 1);
        }

        frames(5);  // 0.083 s of the 0.15 s fade
        EXPECT_EQ(sprite->getParent(), layer);
        // 0.083 s of 0.15 s is 56 percent of the fade, which leaves an opacity of about 113 out of
        // 255. The wide bounds only require that the fade is under way.
        EXPECT_GT(sprite->getOpacity(), 60);
        EXPECT_LT(sprite->getOpacity(), 200);
        // Ten frames are 0.167 s, past the end of the fade, so the card must have left the layer
        // by itself.
        frames(5);
        EXPECT_EQ(sprite->getParent(), nullptr);
        EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
        settle();
    }
    std::filesystem::remove(particleFile);
}

}  // namespace
