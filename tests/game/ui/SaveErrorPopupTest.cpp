/*
 * Checks the notice shown when a card back image cannot be saved. The first test reads text,
 * colour and places from notices that never join the table. The other two add one to the fixture's
 * table, advance frames or send touches, and tell from its parent and content whether it has
 * closed.
 */
#include <gtest/gtest.h>

#include "felt/scene/Label.h"
#include "felt/scene/Sprite.h"
#include "game/ui/DialogFixture.h"
#include "ui/SaveErrorPopup.h"

namespace {

using dialogtest::DialogFixture;
using SaveErrorPopupTest = DialogFixture;

TEST_F(SaveErrorPopupTest, MessageByLanguageAndCause) {
    struct Case {
        felt::Language language;
        bool outOfMemory;
        const char* text;
    };
    // French gets the English text, so the choice is Japanese or English. The out-of-memory cause
    // adds a second line, hence 2 lines instead of 1.
    for (const Case& c :
         {Case{felt::Language::JAPANESE, false, "画像の保存に失敗しました。"},
          Case{felt::Language::JAPANESE, true, "画像の保存に失敗しました。\nOut of memory"},
          Case{felt::Language::ENGLISH, false, "Failed to save the card back image."},
          Case{felt::Language::FRENCH, true, "Failed to save the card back image.\nOut of memory"}}) {
        SaveErrorPopup* notice = SaveErrorPopup::create(c.language, c.outOfMemory);
        ASSERT_NE(notice, nullptr);
        ASSERT_NE(notice->getMessage(), nullptr);
        EXPECT_EQ(notice->getMessage()->getString(), c.text);
        EXPECT_EQ(notice->getMessage()->getStringNumLines(), c.outOfMemory ? 2 : 1);
        EXPECT_EQ(notice->getMessage()->getPosition(), felt::Vec2(320, 100));
        EXPECT_EQ(notice->getMessage()->getTextColor(), felt::Color4B(53, 53, 53, 255));
        EXPECT_EQ(notice->getPanel()->getPosition(), felt::Vec2(320, -85));
    }
}

TEST_F(SaveErrorPopupTest, ClosesByItselfAfterThreeSeconds) {
    SaveErrorPopup* notice = SaveErrorPopup::create(felt::Language::ENGLISH, false);
    table->addChild(notice, 103);
    // The checks fall at frames 178 and 182, on either side of 180, which is three seconds at 60
    // frames a second.
    frames(178);
    EXPECT_EQ(notice->getParent(), table);
    EXPECT_NE(notice->getContent(), nullptr);
    frames(4);
    EXPECT_TRUE(table->getChildren().empty());
}

TEST_F(SaveErrorPopupTest, OnlyATouchBegunOnThePanelIsTakenAndCloses) {
    SaveErrorPopup* notice = SaveErrorPopup::create(felt::Language::ENGLISH, false);
    table->addChild(notice, 103);
    // Closing takes the notice off the table, so this reference keeps it alive for the checks
    // after the release.
    felt::RefPtr<SaveErrorPopup> held(notice);

    tap({320, 600});
    EXPECT_EQ(tableTouches, 1) << "a touch above the panel reaches the table";
    EXPECT_EQ(notice->getParent(), table);

    Finger finger(*this, {320, 50});
    finger.moveTo({320, 600});
    EXPECT_EQ(notice->getParent(), table) << "it closes when the touch ends";
    finger.release();
    EXPECT_EQ(tableTouches, 1) << "the panel's touch is not passed on";
    EXPECT_EQ(notice->getContent(), nullptr);
    EXPECT_EQ(notice->getParent(), nullptr);
    frames(200);  // the timer was removed with the content: nothing runs on a closed notice
}

}  // namespace
