/*
 * Checks how a list stacks its rows, scrolls them and shares touches with them. The fixture builds
 * one list whose rows and the list itself write to a single log, so a test sees both who heard a
 * gesture and who did not. A touch goes to what lies under the finger first; once it has moved far
 * enough up or down, the list takes it over, cancels the press beneath and scrolls. Positions are
 * read in world coordinates, where a larger scroll offset moves the rows up. Inertia, bounce and
 * fading need frames to pass, so those tests step them explicitly.
 */
#include "felt/ui/ListView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "felt/event/EventListener.h"
#include "felt/scene/Layer.h"
#include "felt/ui/Slider.h"
#include "felt/ui/UiFixture.h"

using namespace felt;
using namespace felt::ui;

namespace {

using Log = std::vector<std::string>;

// A list 640 x 300 with its lower left corner at (0, 100) (world y 100..400) holding ten rows of
// 640 x 100, 2 apart, as the settings dialog builds them. At rest row i spans world y
// 300 - 102 i .. 400 - 102 i: rows 0 and 1 show, row 2 is cut at the bottom edge, row 3 is hidden.
class ListViewTest : public felt::testing::UiFixture {
protected:
    void SetUp() override {
        // Runs first because the code below adds the list to the fixture's scene.
        UiFixture::SetUp();
        list_ = ListView::create();
        list_->setContentSize({640, 300});
        list_->setPosition(0, 100);
        list_->setItemsMargin(2);
        // No expected log contains this entry, so a click that wrongly reaches the list makes the
        // comparison fail.
        list_->addClickListener([this](Ref*) { log_.push_back("list:click"); });
        scene->addChild(list_);
        for (int i = 0; i < 10; ++i) {
            Layout* row = Layout::create();
            row->setContentSize({640, 100});
            row->setTouchEnabled(true);
            row->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
            row->setBackGroundColor({255, 0, 0});
            const std::string label = "row" + std::to_string(i);
            // The label is captured by value, since the local string is gone by the time a touch
            // arrives.
            row->addTouchListener([this, label](Ref*, TouchEventType type) {
                // Moves are left out so that the logs do not depend on how many steps a drag
                // takes.
                if (type != TouchEventType::MOVED) log_.push_back(label + ":" + eventName(type));
            });
            row->addClickListener([this, label](Ref*) { log_.push_back(label + ":click"); });
            list_->pushBackCustomItem(row);
        }
    }

    // A plain node with its own swallowing listener inside `row`, as the theme dialog's items.
    Node* plainItem(Widget* row, const std::string& label) {
        Node* item = Node::create();
        item->setContentSize({200, 80});
        item->setPosition(10, 10);
        row->addChild(item);
        auto* listener = TouchListener::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this, label, item](Touch* touch, Event*) {
            // Testing in the item's own coordinates keeps the hit area right wherever scrolling
            // has put the row. In row 0 at rest the item covers world x 10..210, y 310..390.
            const Vec2 p = item->convertToNodeSpace(touch->getLocation());
            // Returning false turns the touch down, leaving it for listeners further below.
            if (!Rect(0, 0, 200, 80).containsPoint(p)) return false;
            log_.push_back(label + ":began");
            return true;
        };
        listener->onTouchEnded = [this, label](Touch*, Event*) { log_.push_back(label + ":ended"); };
        listener->onTouchCancelled = [this, label](Touch*, Event*) { log_.push_back(label + ":cancelled"); };
        // The listener is registered for the item, which ties it to that node and not to the row.
        events().addListener(listener, item);
        return item;
    }

    float worldTopOf(std::size_t row) const {
        Widget* item = list_->getItem(row);
        // Converts the row's top left corner, so the result includes both the stacking and the
        // current scroll offset.
        return item->convertToWorldSpace({0, item->getContentSize().height}).y;
    }

    ListView* list_ = nullptr;
    Log log_;
};

TEST_F(ListViewTest, ItemsStackFromTheTopAndFollowTheirSizes) {
    // Ten rows have nine gaps between them and none at the ends: 1000 + 18 = 1018, which leaves
    // 718 to scroll in a view 300 high.
    EXPECT_FLOAT_EQ(list_->getContentHeight(), 10 * 100 + 9 * 2);
    EXPECT_FLOAT_EQ(list_->getMaxScrollOffset(), 1018 - 300);
    EXPECT_FLOAT_EQ(worldTopOf(0), 400);
    EXPECT_FLOAT_EQ(worldTopOf(1), 298);
    EXPECT_FLOAT_EQ(worldTopOf(9), 400 - 9 * 102);

    list_->getItem(0)->setContentSize({640, 50});  // laid out again before the next drawing
    // Drawing a frame brings the layout up to date. Row 1 then starts below the shorter row 0 and
    // the margin: 400 - 50 - 2 = 348.
    view().capture();
    EXPECT_FLOAT_EQ(worldTopOf(0), 400);
    EXPECT_FLOAT_EQ(worldTopOf(1), 348);
    list_->jumpToBottom();
    // Subtracting the row's height of 100 from its top gives its lower edge, which must meet the
    // list's lower edge at y 100.
    EXPECT_FLOAT_EQ(worldTopOf(9) - 100, 100) << "the last row sits on the bottom edge";

    ListView* shortList = ListView::create();
    shortList->setContentSize({640, 300});
    Layout* only = Layout::create();
    only->setContentSize({300, 40});
    shortList->pushBackCustomItem(only);
    // Across, (640 - 300) / 2 = 170; upwards, 300 - 40 = 260, which puts the row's top at the
    // list's top.
    EXPECT_EQ(only->getPosition(), Vec2(170, 260)) << "a short list still starts at the top, centred across";
    // The content is 260 shorter than the view, and the range stops at 0 instead of going
    // negative.
    EXPECT_FLOAT_EQ(shortList->getMaxScrollOffset(), 0);
}

TEST_F(ListViewTest, TapOnARowClicksThatRowAlone) {
    tap({320, 350});
    EXPECT_EQ(log_, (Log{"row0:began", "row0:ended", "row0:click"}));
    log_.clear();
    Finger finger(*this, {320, 250});
    // Six points each way is about 8.5 in all, which neither cancels the row nor scrolls.
    finger.moveTo({326, 256});  // a wobble under the threshold is still a tap
    finger.release();
    EXPECT_EQ(log_, (Log{"row1:began", "row1:ended", "row1:click"}));
    EXPECT_FLOAT_EQ(list_->getScrollOffset(), 0);
}

TEST_F(ListViewTest, DragCancelsTheRowAndScrollsWithoutClicking) {
    Finger finger(*this, {320, 350});
    // Eight points up is still under the threshold, so the row keeps its press.
    finger.moveTo({320, 358});
    EXPECT_EQ(log_, (Log{"row0:began"}));
    // The offset becomes 410 - 358 = 52, not 60: the move before the threshold is not made up for.
    // The finger is now above the list's top edge at 400, and the list still follows it.
    finger.moveTo({320, 410});
    EXPECT_EQ(log_, (Log{"row0:began", "row0:canceled"}));
    EXPECT_FLOAT_EQ(list_->getScrollOffset(), 52) << "the move that crossed the threshold scrolls";
    EXPECT_FALSE(list_->getItem(0)->isHighlighted());
    // 110 down from an offset of 52 would go past the top; without bounce the list stops at 0.
    finger.moveTo({320, 300});
    finger.release();
    EXPECT_EQ(log_, (Log{"row0:began", "row0:canceled"})) << "no ENDED, no click, not the list's either";
    EXPECT_FLOAT_EQ(worldTopOf(0), 400);  // dragged back to the top: no movement left
}

TEST_F(ListViewTest, LostEndOfATouchStillLetsTheListScroll) {
    {
        Finger lost(*this, {320, 350});  // never released
    }
    // Drops the "began" of the lost touch, so the log starts with what the new touch causes.
    log_.clear();
    Finger finger(*this, {320, 350});
    finger.moveTo({320, 400});
    finger.release();
    EXPECT_FLOAT_EQ(list_->getScrollOffset(), 50);
    EXPECT_EQ(log_, (Log{"row0:canceled", "row0:began", "row0:canceled"})) << "the lost press ends first";
}

TEST_F(ListViewTest, DragCancelsAPlainListenerInARow) {
    plainItem(list_->getItem(0), "item");
    Finger finger(*this, {100, 350});
    EXPECT_EQ(log_, (Log{"item:began"})) << "the item swallows: the row beneath hears nothing";
    // At the top this downward drag cannot scroll anything, yet it still counts as a drag and
    // cancels the item.
    finger.moveTo({100, 290});
    finger.release();
    EXPECT_EQ(log_, (Log{"item:began", "item:cancelled"}));
    log_.clear();
    list_->jumpToTop();
    tap({100, 350});
    EXPECT_EQ(log_, (Log{"item:began", "item:ended"}));
}

TEST_F(ListViewTest, SidewaysDragBelongsToASliderInARow) {
    Slider* slider = Slider::create();
    slider->setContentSize({400, 20});
    slider->setPosition(320, 50);  // x 120..520 in row 0, world y 340..360
    list_->getItem(0)->addChild(slider);
    Finger finger(*this, {320, 350});
    // The press alone sets the value: (320 - 120) / 400 = 0.5. The end of the drag at x 420 gives
    // 300 / 400 = 0.75.
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    // The first move is 80 sideways and 2 up, which settles the gesture for the slider; the list
    // must not take it over later.
    finger.moveTo({400, 352});
    finger.moveTo({420, 380});  // vertical wobble after the sideways start does not scroll
    finger.release();
    EXPECT_FLOAT_EQ(slider->getValue(), 0.75f);
    EXPECT_FLOAT_EQ(list_->getScrollOffset(), 0);
}

TEST_F(ListViewTest, RowsOutOfViewTakeNoTouch) {
    // The item would cover y 4..84 there, so the tap at (100, 50) hits it unless the list's edge
    // is respected.
    plainItem(list_->getItem(3), "hidden");
    tap({100, 50});   // row 3 lies at y -6..94 under the list
    tap({320, 150});  // the part of row 2 inside the list
    EXPECT_EQ(log_, (Log{"row2:began", "row2:ended", "row2:click"}));
    log_.clear();
    list_->jumpToOffset(300);  // row 0 now above the list, at y 600..700
    tap({320, 650});
    EXPECT_TRUE(log_.empty());
}

TEST_F(ListViewTest, RowsAreDrawnOnlyInsideTheList) {
    Image frame = view().capture();
    auto redAt = [&](float x, float y) {
        // Image rows count from the top and world y from the bottom, so world y 150 is read from
        // image row 810.
        const Color4B c = frame.pixelAt(static_cast<int>(x), static_cast<int>(960 - y));
        return c.r == 255 && c.g == 0 && c.b == 0;
    };
    EXPECT_TRUE(redAt(320, 150)) << "row 2 inside the list";
    EXPECT_TRUE(redAt(320, 102)) << "row 2 down to the bottom edge";
    EXPECT_FALSE(redAt(320, 96)) << "cut at the bottom edge";
    EXPECT_FALSE(redAt(320, 50)) << "row 3 is not drawn";
    EXPECT_FALSE(redAt(320, 299)) << "the margin between rows 0 and 1";
}

TEST_F(ListViewTest, ACutRowShowsItsOwnPartOfItsImage) {
    // Row 3 gets an image blue in its upper half, green in its lower half; scrolled by 56 it spans
    // y 50..150 and the list's edge at 100 cuts away exactly the green half.
    Image picture(640, 100, {0, 0, 255, 255});
    // Image rows 50 to 99 are the lower half, as row 0 is at the top.
    for (int y = 50; y < 100; ++y)
        for (int x = 0; x < 640; ++x) picture.setPixel(x, y, {0, 255, 0, 255});
    auto* row = static_cast<Layout*>(list_->getItem(3));
    // Turns off the red fill, so the colours read below come from the image.
    row->setBackGroundColorType(Layout::BackGroundColorType::NONE);
    ASSERT_TRUE(row->setBackGroundImage(image("halves", picture)));
    list_->jumpToOffset(56);
    Image frame = view().capture();
    // Samples near the bottom, middle and top of the visible strip, y 100..150. If the whole image
    // were squeezed into it, y 101 would be green.
    for (float y : {101.0f, 125.0f, 149.0f}) {
        const Color4B c = frame.pixelAt(320, static_cast<int>(960 - y));
        EXPECT_EQ(c, Color4B(0, 0, 255, 255)) << "y " << y << ": the blue half, not a squashed image";
    }
}

TEST_F(ListViewTest, FlickKeepsScrollingThenRestsAndSleeps) {
    Finger finger(*this, {320, 150});
    finger.slideTo({320, 350}, 5);  // 40 points a frame: 2400 points/s
    finger.release();
    EXPECT_EQ(log_, (Log{"row2:began", "row2:canceled"}));
    // Noted right after the release, so any growth from here on happens without a finger.
    const float released = list_->getScrollOffset();
    frames(5);
    EXPECT_GT(list_->getScrollOffset(), released) << "inertia";
    EXPECT_TRUE(list_->isScrolling());
    EXPECT_GT(list_->getScrollBarOpacity(), 0);
    // Long enough for the flick to run into the end of the list and for the bar to fade out
    // afterwards.
    frames(300);
    EXPECT_FALSE(list_->isScrolling());
    EXPECT_FLOAT_EQ(list_->getScrollOffset(), list_->getMaxScrollOffset()) << "stopped at the end";
    EXPECT_EQ(list_->getScrollBarOpacity(), 0) << "the bar fades";
    EXPECT_FALSE(list_->isUpdateScheduled()) << "a list at rest costs nothing per frame";
}

TEST_F(ListViewTest, BounceLetsTheListPastTheTopAndBack) {
    list_->setBounceEnabled(true);
    // At rest (320, 200) lies in row 1, so the pull starts on a row and not on empty space.
    Finger finger(*this, {320, 200});
    // 40 points down at half the pull gives an offset of -20, and the first row's top drops from
    // 400 to 380.
    finger.moveTo({320, 160});  // pulled down past the top: the content follows at half the pull
    EXPECT_FLOAT_EQ(list_->getScrollOffset(), -20);
    EXPECT_FLOAT_EQ(worldTopOf(0), 380) << "a gap opens above the first row";
    finger.release();
    frames(120);
    EXPECT_FLOAT_EQ(list_->getScrollOffset(), 0);
    EXPECT_FLOAT_EQ(worldTopOf(0), 400);
}

TEST_F(ListViewTest, TouchOnAMovingListStopsItAndClicksNothing) {
    Finger flick(*this, {320, 150});
    flick.slideTo({320, 350}, 5);
    flick.release();
    // Just a few frames, so the list is still moving when the finger comes down.
    frames(2);
    log_.clear();
    const float before = list_->getScrollOffset();
    tap({320, 250});
    // Lets frames pass after the tap; a list that picked up its motion again would drift from the
    // noted offset.
    frames(10);
    EXPECT_TRUE(log_.empty());
    EXPECT_NEAR(list_->getScrollOffset(), before, 1e-3) << "stopped where the finger caught it";
    tap({320, 250});
    // The three entries are began, ended and click. Their number is compared, not a row's name,
    // because the row under the finger depends on where the flick was stopped.
    EXPECT_EQ(log_.size(), 3u) << "a tap on the stopped list is a tap again";
}

TEST_F(ListViewTest, HiddenOrDisabledListPassesNothingToItsRows) {
    list_->setVisible(false);
    tap({320, 350});
    list_->setVisible(true);
    // Shown again but disabled, so the touches that follow test the disabled state alone.
    list_->setEnabled(false);
    tap({320, 350});
    Finger finger(*this, {320, 350});
    finger.moveTo({320, 300});
    finger.release();
    EXPECT_TRUE(log_.empty());
    EXPECT_FLOAT_EQ(list_->getScrollOffset(), 0);
}

}  // namespace

TEST_F(ListViewTest, TheWheelScrollsTheListUnderThePointerWithinItsEnds) {
    struct Step {
        const char* name;
        Vec2 point;
        float steps;       // y > 0: away from the user, back towards the top
        bool taken;
        float offset;      // afterwards
    };
    const float max = 1018 - 300;
    // The steps run in order on the same list, each from the offset the one before left: one
    // notch, then one and a half, then back to 0. The untaken step keeps that 0, and the last one
    // runs to 718.
    const Step steps[] = {
        {"a notch towards the user scrolls down", {320, 250}, -1, true, ListView::kWheelStep},
        {"fractions of a touchpad add up", {320, 250}, -0.5f, true, 1.5f * ListView::kWheelStep},
        {"back up past the top stops at it", {320, 250}, 9, true, 0},
        {"below the list nothing scrolls", {320, 50}, -1, false, 0},
        {"far down stops at the bottom", {10, 390}, -100, true, max},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The return value tells whether anything took the wheel, which separates a list stopped
        // at its end from a pointer outside it.
        EXPECT_EQ(view().mouseScrolled(step.point, {0, step.steps}), step.taken);
        EXPECT_FLOAT_EQ(list_->getScrollOffset(), step.offset);
    }
    EXPECT_GT(list_->getScrollBarOpacity(), 0);
    EXPECT_TRUE(log_.empty());  // no row heard anything
}

TEST_F(ListViewTest, TheWheelDoesNotReachAListUnderAModalVeil) {
    // Added above the list with a higher order, and its listener claims a touch at any point, as a
    // modal dialog would.
    Layer* veil = Layer::create();
    scene->addChild(veil, 5);
    auto* claims = TouchListener::create();
    claims->setSwallowTouches(true);
    claims->onTouchBegan = [](Touch*, Event*) { return true; };
    events().addListener(claims, veil);
    // The veil blocks the wheel without using it: the result is false, and the list stays at 0.
    EXPECT_FALSE(view().mouseScrolled({320, 250}, {0, -1}));
    EXPECT_FLOAT_EQ(list_->getScrollOffset(), 0);
    veil->removeFromParent();  // gone: the wheel reaches the list again
    EXPECT_TRUE(view().mouseScrolled({320, 250}, {0, -1}));
    EXPECT_FLOAT_EQ(list_->getScrollOffset(), ListView::kWheelStep);
}
