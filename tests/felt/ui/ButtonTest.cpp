/*
 * Drives a button through simulated fingers and checks which touch events and clicks it reports,
 * what it shows, and when it takes no touch. Building a Finger presses at a point, its move and
 * release calls carry the gesture on, and tap does a whole press and release. The button from the
 * shared helper writes touch events and clicks into one log, so comparing that log checks their
 * order as well as their presence. A test that runs several gestures either clears the log between
 * them or expects their events added up.
 */
#include "felt/ui/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "felt/scene/Label.h"
#include "felt/ui/Layout.h"
#include "felt/ui/UiFixture.h"

using namespace felt;
using namespace felt::ui;

namespace {

// GoogleTest builds a new fixture object for each test, so the log starts empty and no button
// carries over.
class ButtonTest : public felt::testing::UiFixture {
protected:
    // An image-less 148 x 58 text button centred at (320, 480): it covers x 246..394, y 451..509.
    Button* textButton() {
        Button* button = Button::create();
        button->setContentSize({148, 58});
        button->setPosition(320, 480);
        // Both listeners append to the same log, so a click reported ahead of its "ended" would
        // fail the comparisons.
        button->addTouchListener([this](Ref*, TouchEventType type) { log_.push_back(eventName(type)); });
        button->addClickListener([this](Ref* sender) {
            EXPECT_NE(sender, nullptr);
            log_.push_back("click");
        });
        scene->addChild(button);
        return button;
    }

    std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

TEST_F(ButtonTest, ClicksOnlyWhenReleasedInsideAfterPressingInside) {
    struct Case {
        const char* what;
        std::vector<Vec2> path;  // press at the first point, move through the others, release
        Log expected;
    };
    // Against the button's area of x 246..394, y 451..509, (380, 500) is still inside and (320,
    // 600) is 91 above the top edge.
    const Vec2 inside{320, 480}, alsoInside{380, 500}, outside{320, 600};
    const std::vector<Case> cases = {
        {"tap", {inside}, {"began", "ended", "click"}},
        {"slide within", {inside, alsoInside}, {"began", "moved", "ended", "click"}},
        {"slide off and release", {inside, outside}, {"began", "moved", "canceled"}},
        {"slide off and back", {inside, outside, alsoInside}, {"began", "moved", "moved", "ended", "click"}},
        {"press outside, slide in", {outside, inside}, {}},
    };
    Button* button = textButton();
    // One button serves all the cases, so the log is cleared for each, and a highlight left over
    // from one gesture would show up in the check at its end.
    for (const Case& c : cases) {
        log_.clear();
        Finger finger(*this, c.path.front());
        // Starts at 1 because the Finger has already pressed at point 0; a path of one point is
        // therefore a plain tap without any "moved".
        for (std::size_t i = 1; i < c.path.size(); ++i) finger.moveTo(c.path[i]);
        finger.release();
        EXPECT_EQ(log_, c.expected) << c.what;
        EXPECT_FALSE(button->isHighlighted()) << c.what;
    }
}

TEST_F(ButtonTest, ZoomScalesTheFaceWhilePressedWithoutPressedImage) {
    Button* button = textButton();
    // The zoom is added to the normal face scale of 1, so a pressed face is drawn at 1 + 0.4 =
    // 1.4.
    button->setZoomScale(0.4f);
    button->setScale(0.97f);  // the node's own scale (set by the game's actions) is left alone
    Finger finger(*this, {320, 480});
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_FLOAT_EQ(button->getFaceScale(), 1.4f);
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.97f);
    finger.moveTo({320, 700});  // off: back to normal while still held
    EXPECT_FLOAT_EQ(button->getFaceScale(), 1.0f);
    finger.moveTo({320, 480});
    EXPECT_FLOAT_EQ(button->getFaceScale(), 1.4f);
    finger.release();
    EXPECT_FLOAT_EQ(button->getFaceScale(), 1.0f);
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.97f);
}

TEST_F(ButtonTest, ImagesFollowThePressAndTheEnabledState) {
    const std::string normal = image("normal", 80, 40), pressed = image("pressed", 80, 40),
                      disabled = image("disabled", 80, 40);
    // The two buttons differ in their images: full has one for each state, plain just the normal
    // one, which shows the fallback when it is disabled.
    Button* full = Button::create(normal, pressed, disabled);
    Button* plain = Button::create(normal);
    ASSERT_TRUE(full && plain);
    EXPECT_EQ(full->getContentSize(), Size(80, 40)) << "size from the normal image";
    full->setPosition(100, 100);
    plain->setPosition(300, 100);
    scene->addChild(full);
    scene->addChild(plain);

    // The shown image is reported as a number: 1 normal, 2 pressed, 3 disabled.
    EXPECT_EQ(full->getShownImage(), 1);
    Finger press(*this, {100, 100});
    EXPECT_EQ(full->getShownImage(), 2);
    EXPECT_FLOAT_EQ(full->getFaceScale(), 1.0f) << "a pressed image replaces the zoom";
    press.release();
    EXPECT_EQ(full->getShownImage(), 1);

    full->setEnabled(false);
    plain->setEnabled(false);
    EXPECT_EQ(full->getShownImage(), 3);
    EXPECT_EQ(plain->getShownImage(), 1) << "no disabled image: the normal one stays";
    // The listener holds this local by reference, so the button must not be clicked once the test
    // body has ended.
    int clicks = 0;
    full->addClickListener([&](Ref*) { ++clicks; });
    tap({100, 100});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(full->getShownImage(), 3);
    // Enabling again must bring back both the normal image and the clicks; the count of 1 comes
    // from the tap below alone, as the one on the disabled button added nothing.
    full->setEnabled(true);
    EXPECT_EQ(full->getShownImage(), 1);
    tap({100, 100});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, FixedSizeStretchesTheImageAndMissingFilesCountAsNone) {
    // The pressed image cannot be loaded, yet create still returns a button; it just reports
    // having no pressed image.
    Button* button = Button::create(image("normal", 20, 10), "no/such/file.png");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->hasPressedImage());
    button->setContentSize({148, 58});
    EXPECT_EQ(button->getContentSize(), Size(148, 58));
    button->loadTextureNormal(image("other", 30, 30));
    EXPECT_EQ(button->getContentSize(), Size(148, 58)) << "a set size stays when images change";
    // Gives up the size set by hand, so the button takes the 30 x 30 of the image loaded last, not
    // the 20 x 10 of the first.
    button->resetContentSizeToImage();
    EXPECT_EQ(button->getContentSize(), Size(30, 30));
}

TEST_F(ButtonTest, TitleKeepsTextFontSizeAndColour) {
    Button* button = textButton();
    button->setTitleText("Close");
    button->setTitleFontSize(38);
    button->setTitleColor({139, 195, 74});
    EXPECT_EQ(button->getTitleText(), "Close");
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), 38);
    EXPECT_EQ(button->getTitleColor(), Color3B(139, 195, 74));
    // The getters above must answer even when no label could be made, so the label is checked only
    // if there is one. Its colour gains an alpha of 255.
    if (Label* title = button->getTitleLabel()) {  // needs the system font on this machine
        EXPECT_EQ(title->getString(), "Close");
        EXPECT_FLOAT_EQ(title->getFontSize(), 38);
        EXPECT_EQ(title->getTextColor(), Color4B(139, 195, 74, 255));
    }
    button->setTitleText("");
    EXPECT_EQ(button->getTitleLabel(), nullptr);
}

TEST_F(ButtonTest, HiddenRemovedDisabledOrUntouchableWidgetsTakeNoTouch) {
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the button and its
        // parent are passed in as arguments.
        void (*change)(Button* button, Layout* parent);
    };
    const std::vector<Case> cases = {
        {"hidden", [](Button* b, Layout*) { b->setVisible(false); }},
        {"parent hidden", [](Button*, Layout* p) { p->setVisible(false); }},
        {"disabled", [](Button* b, Layout*) { b->setEnabled(false); }},
        {"parent disabled", [](Button*, Layout* p) { p->setEnabled(false); }},
        {"touch off", [](Button* b, Layout*) { b->setTouchEnabled(false); }},
        {"removed", [](Button* b, Layout*) { b->removeFromParent(); }},
        {"removed without clean-up", [](Button* b, Layout*) { b->removeFromParentAndCleanup(false); }},
    };
    for (const Case& c : cases) {
        Layout* parent = Layout::create();
        scene->addChild(parent);
        Button* button = Button::create();
        button->setContentSize({100, 100});
        button->setPosition(200, 200);
        // Keeps the button alive through the two removal cases, so the second tap meets a button
        // that still exists but has left the scene.
        RefPtr<Button> held(button);
        parent->addChild(button);
        int clicks = 0;
        button->addClickListener([&](Ref*) { ++clicks; });
        // Proves that the button takes touches before the change; without it, a count that stays
        // put afterwards would say nothing about the change.
        tap({200, 200});
        ASSERT_EQ(clicks, 1) << c.what;
        c.change(button, parent);
        tap({200, 200});
        EXPECT_EQ(clicks, 1) << c.what;
        // Clears this case's widgets away, since the next round puts its own button at the same
        // spot.
        parent->removeFromParent();
    }
}

TEST_F(ButtonTest, LostEndOfATouchDoesNotLeaveTheButtonStuck) {
    Button* button = textButton();
    {
        // A Finger that goes out of scope without a release sends no end, so the button still
        // believes it is pressed after this block.
        Finger lost(*this, {320, 480});  // never released
    }
    EXPECT_TRUE(button->isPressing());
    tap({320, 480});  // the same finger id begins again
    EXPECT_EQ(log_, (Log{"began", "canceled", "began", "ended", "click"}));
    EXPECT_FALSE(button->isPressing());
    log_.clear();
    Finger first(*this, {320, 480}, 0);
    Finger second(*this, {330, 480}, 1);  // a second finger on a held button is not taken
    // The second finger was not taken, so lifting it must neither end the press nor click; the log
    // gets its "ended" and "click" from the first finger.
    second.release();
    first.release();
    EXPECT_EQ(log_, (Log{"began", "ended", "click"}));
}

TEST_F(ButtonTest, ReenteringTheSceneListensAgain) {
    Button* button = textButton();
    // Removal drops the parent's hold on the button, and this reference keeps it alive until it is
    // added again.
    RefPtr<Button> held(button);
    button->removeFromParent();  // with clean-up: its listener goes
    scene->addChild(button);
    tap({320, 480});
    EXPECT_EQ(log_, (Log{"began", "ended", "click"}));
}

TEST_F(ButtonTest, TopmostButtonTakesTheTouchAndSwallowsIt) {
    Button* below = textButton();
    // Same place and size as the first button but added later, so it lies on top. It does not
    // write to the log, which therefore shows what reached the button below.
    Button* above = Button::create();
    above->setContentSize({148, 58});
    above->setPosition(320, 480);
    scene->addChild(above);
    int aboveClicks = 0;
    above->addClickListener([&](Ref*) { ++aboveClicks; });
    tap({320, 480});
    EXPECT_EQ(aboveClicks, 1);
    EXPECT_TRUE(log_.empty());
    above->setSwallowTouches(false);
    tap({320, 480});
    EXPECT_EQ(aboveClicks, 2);
    EXPECT_EQ(log_, (Log{"began", "ended", "click"})) << "a touch not swallowed reaches the one below";
    (void)below;
}

TEST_F(ButtonTest, CallbacksMayRemoveOrDisableTheButton) {
    Button* button = textButton();
    // The button leaves the scene from inside its own click callback, so the code that calls the
    // listeners must cope with its removal halfway through.
    button->addClickListener([](Ref* sender) { static_cast<Node*>(sender)->removeFromParent(); });
    tap({320, 480});
    EXPECT_EQ(log_, (Log{"began", "ended", "click"}));
    frames(2);  // the button is gone now; nothing must touch it
    tap({320, 480});

    log_.clear();
    Button* other = textButton();
    Finger finger(*this, {320, 480});
    other->setEnabled(false);  // disabled while held: the press ends without a click
    // The press has already been given up, so this release adds no "ended" and no "click" to the
    // log.
    finger.release();
    EXPECT_EQ(log_, (Log{"began", "canceled"}));
}

}  // namespace
