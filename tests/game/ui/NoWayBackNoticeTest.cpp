/*
 * Checks the notice that a game can no longer be won: its words, the button that offers the way
 * back, and its closing. The number passed in picks the second line: above zero it is the count of
 * undos to a winnable game, zero means the deal itself could not be won, and -1 leaves the line
 * out. The button needs both a count above zero and a callback; a press on it runs the callback
 * and removes the notice. Showing time is run through in frames, 60 to a second.
 */
#include "ui/NoWayBackNotice.h"

#include <gtest/gtest.h>

#include "felt/scene/Label.h"
#include "felt/scene/Sprite.h"
#include "felt/ui/Button.h"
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
    // The cases cover one undo against several, where English changes both noun and verb and
    // Japanese only the number. French stands for a language without a translation of its own and
    // gets the English text.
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
        // Message, panel and strip are compared without conversion, which holds only while the
        // first two share a parent that lies on the table unshifted.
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

TEST_F(NoWayBackNoticeTest, TakeMeBackSitsBesideTheLinesOnTheBandAndAnswersOnce) {
    for (const felt::Language language : {felt::Language::ENGLISH, felt::Language::JAPANESE}) {
        const bool japanese = language == felt::Language::JAPANESE;
        SCOPED_TRACE(japanese ? "Japanese" : "English");
        int answers = 0;
        NoWayBackNotice* notice = NoWayBackNotice::create(language, 12, [&answers] { ++answers; });
        ASSERT_NE(notice, nullptr);
        table->addChild(notice, 103, NoWayBackNotice::TAG);
        felt::ui::Button* button = notice->getTakeBackButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getTitleText(), japanese ? "勝てる局面へ戻る" : "Take me back");
        EXPECT_EQ(button->getTag(), NoWayBackNotice::TAKE_BACK_TAG);

        // On the band, right of the lines, which stay legible.
        const felt::Rect band = notice->getPanel()->getBoundingBox();
        const felt::Rect text = notice->getMessage()->getBoundingBox();
        const felt::Rect title = button->getTitleLabel()->getBoundingBox();
        // The title's box is in the button's space, so its corner is moved to the world's before
        // it is compared with the band. The size is carried over as it is, which is right only
        // while the button is not scaled.
        const felt::Rect titleOnTable(button->convertToWorldSpace(title.origin), title.size);
        EXPECT_GE(titleOnTable.getMinX(), text.getMaxX());
        EXPECT_LE(titleOnTable.getMaxX(), band.getMaxX());
        EXPECT_GE(titleOnTable.getMinY(), band.getMinY());
        EXPECT_LE(titleOnTable.getMaxY(), band.getMaxY());
        EXPECT_GE(text.getMinX(), band.getMinX());
        EXPECT_GE(notice->getMessage()->getScaleY() * 20, 15);

        // A press answers once, closes the notice and reaches nothing beneath.
        tapNode(button);
        EXPECT_EQ(answers, 1);
        // No extra frame is asked for between the tap and this check, so the press itself has to
        // take the notice away.
        EXPECT_EQ(table->getChildByTag(NoWayBackNotice::TAG), nullptr);
        EXPECT_EQ(tableTouches, 0);
        // Runs past the time at which the notice would have closed by itself, to show that no
        // timer is left to answer a second time. Were the time 5 s, this would be 302 frames.
        frames(static_cast<int>(NoWayBackNotice::kShowSeconds * 60) + 2);
        EXPECT_EQ(answers, 1);
    }
    // No way back to take (from the deal, or not known), or none offered: no button, the lines centred.
    for (const int undos : {0, -1, 3}) {
        SCOPED_TRACE(undos);
        NoWayBackNotice* notice =
            undos == 3 ? NoWayBackNotice::create(felt::Language::ENGLISH, undos)
                       : NoWayBackNotice::create(felt::Language::ENGLISH, undos, [] { ADD_FAILURE(); });
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->getTakeBackButton(), nullptr);
        EXPECT_NEAR(notice->getMessage()->getBoundingBox().getMidX(),
                    notice->getPanel()->getBoundingBox().getMidX(), 0.5f);
    }
}

TEST_F(NoWayBackNoticeTest, ClosesByItselfAndLeavesNothingRunning) {
    NoWayBackNotice* notice = NoWayBackNotice::create(felt::Language::ENGLISH, 2);
    table->addChild(notice, 103, NoWayBackNotice::TAG);
    // Stops two frames short of the end, when the notice must still be there; the four frames
    // after it end two past the time. The margin keeps the test from hanging on the exact frame of
    // closing.
    frames(static_cast<int>(NoWayBackNotice::kShowSeconds * 60) - 2);
    EXPECT_EQ(table->getChildByTag(NoWayBackNotice::TAG), notice);
    frames(4);
    EXPECT_TRUE(table->getChildren().empty());
}

}  // namespace
