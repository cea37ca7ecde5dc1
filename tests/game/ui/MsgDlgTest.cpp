/*
 * Pins the layout and the callbacks of the message dialog in its two forms: a confirmation with
 * Cancel and OK side by side, and a column of choices with an optional title and an optional
 * fourth button. The first two tests read a dialog that is never added to the table, while the
 * tests that press buttons add it first, since taps go to the running scene. Buttons are found by
 * tag on the panel. The callbacks write to a string or a counter, so a wrong order, a missing call
 * or a double one shows in the result.
 */
#include <gtest/gtest.h>

#include <string>

#include "felt/scene/Label.h"
#include "felt/ui/Button.h"
#include "game/ui/DialogFixture.h"
#include "ui/MsgDlg.h"

namespace {

using dialogtest::DialogFixture;
using MsgDlgTest = DialogFixture;

// Gives the label directly on the panel, or null when there is none, which is the right answer for
// a dialog without a title. A second label fails the test but does not stop the search.
felt::Label* onlyLabel(felt::Node* panel) {
    felt::Label* found = nullptr;
    for (felt::Node* child : panel->getChildren())
        if (auto* label = dynamic_cast<felt::Label*>(child)) {
            EXPECT_EQ(found, nullptr) << "more than one label on the panel";
            found = label;
        }
    return found;
}

// Null when the panel has no child with this tag or the child is not a button; the tests also use
// it to show that a form lacks a button.
felt::ui::Button* buttonOf(MsgDlg* dialog, int tag) {
    return dynamic_cast<felt::ui::Button*>(dialog->getPanel()->getChildByTag(tag));
}

TEST_F(MsgDlgTest, ConfirmationLayout) {
    struct Case {
        felt::Language language;
        const char* cancel;
    };
    // Cancel follows the language while OK reads the same in both; the message is shown as it was
    // passed in.
    for (const Case& c :
         {Case{felt::Language::ENGLISH, "Cancel"}, Case{felt::Language::JAPANESE, "キャンセル"}}) {
        MsgDlg* dialog = MsgDlg::create(c.language, "Reset statistics?", nullptr);
        ASSERT_NE(dialog, nullptr);
        felt::Node* panel = dialog->getPanel();
        EXPECT_EQ(panel->getContentSize(), felt::Size(542, 202));
        // (640 - 542) / 2 = 49 across, and half of the height 202 below the window's middle at
        // 480.
        EXPECT_EQ(panel->getBoundingBox().origin, felt::Vec2(49, 480 - 101)) << "centred on the window";

        felt::Label* message = onlyLabel(panel);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->getString(), "Reset statistics?");
        EXPECT_EQ(message->getPosition(), felt::Vec2(271, 147));
        EXPECT_FLOAT_EQ(message->getFontSize(), 40);

        felt::ui::Button* cancel = buttonOf(dialog, MsgDlg::CANCEL_TAG);
        felt::ui::Button* ok = buttonOf(dialog, MsgDlg::OK_TAG);
        ASSERT_TRUE(cancel && ok);
        EXPECT_EQ(cancel->getTitleText(), c.cancel);
        EXPECT_EQ(ok->getTitleText(), "  OK  ");
        // The buttons sit at one and three quarters of the panel's width: 542 / 4 = 135.5 and 3 *
        // 135.5 = 406.5.
        EXPECT_EQ(cancel->getPosition(), felt::Vec2(135.5f, 45));
        EXPECT_EQ(ok->getPosition(), felt::Vec2(406.5f, 45));
        EXPECT_FLOAT_EQ(ok->getTitleFontSize(), 38);
        EXPECT_EQ(buttonOf(dialog, MsgDlg::MIDDLE_TAG), nullptr);
    }
}

TEST_F(MsgDlgTest, ChoiceButtonsMoveUpWithoutATitle) {
    for (const std::string title : {"No more moves!", ""}) {
        SCOPED_TRACE(title);
        MsgDlg* dialog =
            MsgDlg::create(felt::Language::ENGLISH, title, "New Game", nullptr, "Retry", nullptr);
        ASSERT_NE(dialog, nullptr);
        felt::Node* panel = dialog->getPanel();
        const float w = panel->getContentSize().width;
        const float h = panel->getContentSize().height;
        ASSERT_GT(h, 0) << "the panel is the dialog image";
        EXPECT_EQ(panel->getPosition(), felt::Vec2(320, 480));

        felt::Label* label = onlyLabel(panel);
        if (title.empty()) {
            EXPECT_EQ(label, nullptr);
        } else {
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getString(), title);
            EXPECT_EQ(label->getPosition(), felt::Vec2(w / 2, h - 60));
        }

        // A title takes 60 off the top. Another 60 is kept free, the rest is split into three
        // steps and each button sits 20 below its step. On a panel 360 high the rows would be at
        // 80, 180 and 280 without a title, and at 60, 140 and 220 with one.
        const float top = title.empty() ? h : h - 60;
        struct Row {
            int tag;
            const char* text;
            float y;
        };
        for (const Row& row : {Row{MsgDlg::CANCEL_TAG, "Cancel", (top - 60) / 3 - 20},
                               Row{MsgDlg::MIDDLE_TAG, "New Game", 2 * (top - 60) / 3 - 20},
                               Row{MsgDlg::OK_TAG, "Retry", (top - 60) - 20}}) {
            felt::ui::Button* button = buttonOf(dialog, row.tag);
            ASSERT_NE(button, nullptr) << row.tag;
            EXPECT_EQ(button->getTitleText(), row.text);
            EXPECT_FLOAT_EQ(button->getPositionX(), w / 2);
            EXPECT_NEAR(button->getPositionY(), row.y, 1e-3) << row.text;
            EXPECT_FLOAT_EQ(button->getTitleFontSize(), 36);
        }
    }
}

TEST_F(MsgDlgTest, ChoicesRunTheirOwnCallbackAndKeepTheDialog) {
    std::string said;
    MsgDlg* dialog = MsgDlg::create(
        felt::Language::ENGLISH, "", "New Game", [&] { said += "new "; }, "Retry", [&] { said += "retry "; });
    table->addChild(dialog, 103, 11);
    tapNode(buttonOf(dialog, MsgDlg::OK_TAG));
    tapNode(buttonOf(dialog, MsgDlg::MIDDLE_TAG));
    EXPECT_EQ(said, "retry new ");
    // A choice does not close the dialog; that is left to the callback.
    EXPECT_EQ(dialog->getParent(), table);

    MsgDlg* empty = MsgDlg::create(felt::Language::ENGLISH, "", "A", nullptr, "B", nullptr);
    // The first dialog is still open, so this one goes above it at 104 to be the one that gets the
    // tap.
    table->addChild(empty, 104);
    tapNode(buttonOf(empty, MsgDlg::OK_TAG));  // nothing bound: nothing happens
    EXPECT_EQ(empty->getParent(), table);
}

TEST_F(MsgDlgTest, CallbackMayRemoveTheDialogsOwner) {
    // The statistics dialog's OK removes the dialog that holds the question.
    felt::Layer* owner = felt::Layer::create();
    table->addChild(owner);
    int calls = 0;
    MsgDlg* dialog = MsgDlg::create(felt::Language::ENGLISH, "Sure?", [&] {
        ++calls;
        // This lets go of the dialog while the press on its OK button is still being handled, so
        // the click code must not count on the parent keeping the dialog alive.
        owner->removeFromParentAndCleanup(true);
    });
    owner->addChild(dialog, 103, 1);
    // Taken as a plain point beforehand, so nothing of the dialog is read once the press has
    // removed it.
    felt::Vec2 ok = centreOf(buttonOf(dialog, MsgDlg::OK_TAG));
    tap(ok);
    // Two more frames give a late second call, or a use of the removed nodes, the chance to show.
    frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(table->getChildren().empty());
}

TEST_F(MsgDlgTest, AFourthChoiceSharesThePanelInQuartersAndRunsItsOwnCallback) {
    for (const std::string title : {"No more moves!", ""}) {
        SCOPED_TRACE(title);
        std::string said;
        MsgDlg* dialog = MsgDlg::create(
            felt::Language::ENGLISH, title, "Retry", [&] { said += "retry "; }, "New Game", [&] { said += "new "; });
        dialog->addLowerChoice("Deal of the day", [&] { said += "daily "; });
        // The second call is ignored: below, the row still reads "Deal of the day" and its press
        // still adds "daily".
        dialog->addLowerChoice("Twice", [&] { said += "twice "; });  // once per dialog
        table->addChild(dialog, 103, 11);
        const float h = dialog->getPanel()->getContentSize().height;
        // The same space as with three buttons, now in quarters. On a panel 360 high without a
        // title the step would be 75 and the rows at 55, 130, 205 and 280, so OK stays where it is
        // with three.
        const float step = ((title.empty() ? h : h - 60) - 60) / 4;
        const struct {
            int tag;
            const char* text;
            float y;
        } rows[] = {{MsgDlg::CANCEL_TAG, "Cancel", step - 20},
                    {MsgDlg::LOWER_TAG, "Deal of the day", 2 * step - 20},
                    {MsgDlg::MIDDLE_TAG, "Retry", 3 * step - 20},
                    {MsgDlg::OK_TAG, "New Game", 4 * step - 20}};
        for (const auto& row : rows) {
            felt::ui::Button* button = buttonOf(dialog, row.tag);
            ASSERT_NE(button, nullptr) << row.text;
            EXPECT_EQ(button->getTitleText(), row.text);
            EXPECT_NEAR(button->getPositionY(), row.y, 1e-3) << row.text;
        }
        tapNode(buttonOf(dialog, MsgDlg::LOWER_TAG));
        tapNode(buttonOf(dialog, MsgDlg::MIDDLE_TAG));
        EXPECT_EQ(said, "daily retry ");
        EXPECT_EQ(dialog->getParent(), table);
        // The dialog must go before the next round: it would still cover the table, and its
        // callbacks refer to this round's string.
        dialog->removeFromParentAndCleanup(true);
    }

    MsgDlg* confirmation = MsgDlg::create(felt::Language::ENGLISH, "Sure?", nullptr);
    confirmation->addLowerChoice("Deal of the day", nullptr);
    EXPECT_EQ(buttonOf(confirmation, MsgDlg::LOWER_TAG), nullptr) << "the confirmation form has no choices";
    EXPECT_EQ(buttonOf(confirmation, MsgDlg::OK_TAG)->getPositionY(), 45);
}

}  // namespace
