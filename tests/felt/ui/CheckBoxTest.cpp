/*
 * Checks that a check box toggles on a completed click, reports the new state to its listener and
 * shows the images that match. The helper builds one box whose listener records every event, and
 * the tests compare that record with the box's state after taps, cancelled presses and changes
 * made in code.
 */
#include "felt/ui/CheckBox.h"

#include <gtest/gtest.h>

#include <vector>

#include "felt/ui/UiFixture.h"

using namespace felt;
using namespace felt::ui;

namespace {

class CheckBoxTest : public felt::testing::UiFixture {
protected:
    // The five images of a settings switch, 60 x 40, centred at (100, 100).
    CheckBox* makeBox() {
        CheckBox* box =
            CheckBox::create(image("bg", 60, 40), image("bgPressed", 60, 40), image("cross", 30, 30),
                             image("bgDisabled", 60, 40), image("crossDisabled", 30, 30));
        EXPECT_NE(box, nullptr);
        box->setPosition(100, 100);
        box->addEventListener([this](Ref* sender, CheckBox::EventType type) {
            events_.push_back(type);
            // The selection must already have changed when the listener runs, so a listener may
            // read it from the sender.
            EXPECT_EQ(static_cast<CheckBox*>(sender)->isSelected(), type == CheckBox::EventType::SELECTED);
        });
        scene->addChild(box);
        return box;
    }

    std::vector<CheckBox::EventType> events_;
};

using Events = std::vector<CheckBox::EventType>;

TEST_F(CheckBoxTest, ClicksToggleAndReportEachNewState) {
    CheckBox* box = makeBox();
    EXPECT_EQ(box->getContentSize(), Size(60, 40));
    // Selecting in code sends no event, and it makes the first tap below an UNSELECTED.
    box->setSelected(true);  // silent
    EXPECT_TRUE(events_.empty());
    tap({100, 100});
    tap({110, 110});
    EXPECT_EQ(events_, (Events{CheckBox::EventType::UNSELECTED, CheckBox::EventType::SELECTED}));
    EXPECT_TRUE(box->isSelected());

    Finger away(*this, {100, 100});
    away.moveTo({300, 300});
    away.release();
    EXPECT_EQ(events_.size(), 2u) << "released off the box: no toggle";
    EXPECT_TRUE(box->isSelected());
}

TEST_F(CheckBoxTest, LooksFollowSelectionPressAndEnabledState) {
    CheckBox* box = makeBox();
    EXPECT_EQ(box->getShownBackground(), 1);
    EXPECT_FALSE(box->isCrossShown());
    box->setSelected(true);
    EXPECT_TRUE(box->isCrossShown());
    {
        Finger finger(*this, {100, 100});
        // Backgrounds are numbered as 1 normal, 2 pressed and 3 disabled.
        EXPECT_EQ(box->getShownBackground(), 2);
        finger.cancel();
    }
    EXPECT_EQ(box->getShownBackground(), 1);
    EXPECT_TRUE(box->isSelected()) << "a cancelled press does not toggle";
    box->setEnabled(false);
    EXPECT_EQ(box->getShownBackground(), 3);
    EXPECT_TRUE(box->isCrossShown());
    // The box is disabled, so the tap must leave both the record and the selection alone.
    tap({100, 100});
    EXPECT_TRUE(events_.empty());
    EXPECT_TRUE(box->isSelected());
}

}  // namespace
