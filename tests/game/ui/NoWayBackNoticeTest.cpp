#include "ui/NoWayBackNotice.h"

#include <gtest/gtest.h>

#include "felt/scene/Label.h"
#include "felt/scene/Sprite.h"
#include "game/ui/DialogFixture.h"

namespace {

using dialogtest::DialogFixture;
using NoWayBackNoticeTest = DialogFixture;

TEST_F(NoWayBackNoticeTest, MessageByLanguageAndWayBack) {
    struct Case {
        felt::Language language;
        int undos;
        const char* text;
    };
    for (const Case& c : {
             Case{felt::Language::ENGLISH, 1,
                  "This game can no longer be won.\n1 undo leads back to a winnable game."},
             Case{felt::Language::ENGLISH, 12,
                  "This game can no longer be won.\n12 undos lead back to a winnable game."},
             Case{felt::Language::FRENCH, 0,
                  "This game can no longer be won.\nNot even the deal could be won."},
             Case{felt::Language::ENGLISH, -1, "This game can no longer be won."},
             Case{felt::Language::JAPANESE, 1,
                  "このゲームはもう勝てません。\nアンドゥ1回で勝てる局面に戻ります。"},
             Case{felt::Language::JAPANESE, 3,
                  "このゲームはもう勝てません。\nアンドゥ3回で勝てる局面に戻ります。"},
             Case{felt::Language::JAPANESE, 0,
                  "このゲームはもう勝てません。\nこの配札は最初から勝てません。"},
         }) {
        SCOPED_TRACE(c.text);
        NoWayBackNotice* notice = NoWayBackNotice::create(c.language, c.undos);
        ASSERT_NE(notice, nullptr);
        ASSERT_NE(notice->getMessage(), nullptr);
        EXPECT_EQ(notice->getMessage()->getString(), c.text);
        // Both lines fit on the band in the table's free strip, in either language.
        const felt::Rect text = notice->getMessage()->getBoundingBox();
        const felt::Rect panel = notice->getPanel()->getBoundingBox();
        const felt::Rect strip = TimedNotice::tableStrip();
        EXPECT_GE(panel.getMinY(), strip.getMinY());
        EXPECT_LE(panel.getMaxY(), strip.getMaxY());
        EXPECT_GE(text.getMinX(), panel.getMinX());
        EXPECT_LE(text.getMaxX(), panel.getMaxX());
        EXPECT_GE(text.getMinY(), panel.getMinY());
        EXPECT_LE(text.getMaxY(), panel.getMaxY());
        // Not shrunk to nothing: the lines stay legible.
        EXPECT_GE(notice->getMessage()->getScaleY() * 20, 15);
    }
}

TEST_F(NoWayBackNoticeTest, ClosesByItselfAndLeavesNothingRunning) {
    NoWayBackNotice* notice = NoWayBackNotice::create(felt::Language::ENGLISH, 2);
    table->addChild(notice, 103, NoWayBackNotice::TAG);
    frames(static_cast<int>(NoWayBackNotice::kShowSeconds * 60) - 2);
    EXPECT_EQ(table->getChildByTag(NoWayBackNotice::TAG), notice);
    frames(4);
    EXPECT_TRUE(table->getChildren().empty());
}

}  // namespace
