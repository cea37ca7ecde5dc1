/*
 * Checks how a slider turns touches into values and when it reports them. Except for the range
 * table, which works on a bare slider, the cases build one with makeSlider, press and move a
 * synthetic Finger in world coordinates, then compare the slider's value with the reports its
 * listener gathered in values_. The length of that list matters as much as its content, since it
 * shows which actions stay silent.
 */
#include "felt/ui/Slider.h"

#include <gtest/gtest.h>

#include <vector>

#include "felt/ui/UiFixture.h"

using namespace felt;
using namespace felt::ui;

namespace {

class SliderTest : public felt::testing::UiFixture {
protected:
    // A 200 x 10 track centred at (300, 500) (x 200..400) with a 20 x 20 thumb; range 0.07..0.3 as
    // the move-duration setting.
    Slider* makeSlider() {
        Slider* slider =
            Slider::create(image("track", 200, 10), image("progress", 200, 10), image("thumb", 20, 20));
        EXPECT_NE(slider, nullptr);
        slider->setPosition(300, 500);
        slider->setMinimum(0.07f);
        slider->setMaximum(0.3f);
        // Set after the range, because setValue clamps to the limits in force at that moment.
        slider->setValue(0.07f);
        // Records every report whatever its event type, so a repeated or needless one changes the
        // count.
        slider->addEventListener([this](Ref* sender, Slider::EventType) {
            values_.push_back(static_cast<Slider*>(sender)->getValue());
        });
        scene->addChild(slider);
        return slider;
    }
    // The world x of `fraction` along the track.
    static float at(float fraction) { return 200 + 200 * fraction; }

    std::vector<float> values_;
};

TEST_F(SliderTest, RangeAndValueStayConsistent) {
    Slider* slider = Slider::create();
    struct Step {
        const char* what;
        void (*apply)(Slider*);
        float minimum, maximum, value;
    };
    // All steps act on the same slider, so each row expects the state left by the rows before it:
    // the maximum of 1 meets a minimum of 2 and pulls the whole range to 1..1.
    const std::vector<Step> steps = {
        {"defaults", [](Slider*) {}, 0, 1, 0},
        {"value clamped high", [](Slider* s) { s->setValue(7); }, 0, 1, 1},
        {"value clamped low", [](Slider* s) { s->setValue(-1); }, 0, 1, 0},
        {"not a number ignored", [](Slider* s) { s->setValue(std::nanf("")); }, 0, 1, 0},
        {"minimum above maximum raises it", [](Slider* s) { s->setMinimum(2); }, 2, 2, 2},
        {"maximum then widens", [](Slider* s) { s->setMaximum(4); }, 2, 4, 2},
        {"maximum below minimum lowers it", [](Slider* s) { s->setMaximum(1); }, 1, 1, 1},
        {"ranges set in order, as the dialogs do",
         [](Slider* s) {
             s->setMinimum(0.7f);
             s->setMaximum(1.0f);
             s->setValue(0.97f);
         },
         0.7f, 1.0f, 0.97f},
    };
    for (const Step& step : steps) {
        step.apply(slider);
        EXPECT_FLOAT_EQ(slider->getMinimum(), step.minimum) << step.what;
        EXPECT_FLOAT_EQ(slider->getMaximum(), step.maximum) << step.what;
        EXPECT_FLOAT_EQ(slider->getValue(), step.value) << step.what;
    }
}

TEST_F(SliderTest, TapOnTheTrackJumpsThereAndDragsClampToTheEnds) {
    Slider* slider = makeSlider();
    EXPECT_EQ(slider->getContentSize(), Size(200, 10)) << "size from the track";
    Finger finger(*this, {at(0.5f), 500});
    ASSERT_EQ(values_.size(), 1u);
    EXPECT_NEAR(values_.back(), 0.07f + 0.23f * 0.5f, 1e-5);
    finger.moveTo({at(0.75f), 530});  // the finger may leave the track while dragging
    EXPECT_NEAR(slider->getValue(), 0.07f + 0.23f * 0.75f, 1e-5);
    finger.moveTo({at(1.6f), 500});
    EXPECT_FLOAT_EQ(slider->getValue(), 0.3f);
    finger.moveTo({at(1.8f), 500});  // no change: no report
    finger.moveTo({at(-1), 500});
    EXPECT_FLOAT_EQ(slider->getValue(), 0.07f);
    finger.release();
    // The press and the moves to 0.75, 1.6 and -1 report once each; the move to 1.8 and the
    // release add nothing.
    EXPECT_EQ(values_.size(), 4u);
    // In the slider's own coordinates: the left end is 0, not world x 200.
    EXPECT_FLOAT_EQ(slider->getThumbPosition().x, 0);
    slider->setValue(0.3f);
    EXPECT_EQ(values_.size(), 4u) << "setValue is silent";
}

TEST_F(SliderTest, GrabbingTheThumbDoesNotMakeItJump) {
    Slider* slider = makeSlider();
    slider->setValue(0.07f + 0.23f * 0.5f);
    Finger finger(*this, {at(0.5f) + 6, 505});  // off centre on the thumb
    EXPECT_TRUE(values_.empty());
    // The grip 6 points right of centre is kept: the finger at 326 puts the thumb at 320, fraction
    // 0.6, where a jump to the finger would give 0.63.
    finger.moveTo({at(0.6f) + 6, 505});
    EXPECT_NEAR(slider->getValue(), 0.07f + 0.23f * 0.6f, 1e-5);
    finger.release();
    Finger below(*this, {at(0.5f), 480});  // under the thumb and the track: not the slider's
    below.release();
    EXPECT_EQ(values_.size(), 1u);
}

TEST_F(SliderTest, CancelledPressPutsTheValueBack) {
    Slider* slider = makeSlider();
    Finger finger(*this, {at(0.5f), 500});
    finger.moveTo({at(0.9f), 500});
    // Returns to the value from before the press, 0.07, not to the 0.185 the press itself set.
    finger.cancel();
    EXPECT_FLOAT_EQ(slider->getValue(), 0.07f);
    EXPECT_FLOAT_EQ(values_.back(), 0.07f) << "the restored value is reported too";
}

}  // namespace
