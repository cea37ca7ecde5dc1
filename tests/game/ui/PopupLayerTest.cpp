/*
 * Exercises the base that popups share and the menu item with an icon over a caption. For the
 * popup, a touch either lands on a button, whose tag is handed to the click handler, or is stopped
 * by the veil before it reaches the table; the fixture's count of table touches tells which. Two
 * small subclasses expose the handler, one recording the tags and one leaving the base's handler
 * in place. The menu item's tests read its parts, hold or tap it on the table, and check its
 * scale, opacity and clicks.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "felt/render/Image.h"
#include "felt/scene/ColorLayer.h"
#include "felt/scene/Label.h"
#include "felt/ui/Button.h"
#include "game/ui/DialogFixture.h"
#include "ui/MenuIconText.h"
#include "ui/MsgDlg.h"
#include "ui/PopupLayer.h"

namespace {

using dialogtest::DialogFixture;

// A popup with two buttons of the same tag, recording the clicks that reach it.
class RecordingPopup : public PopupLayer {
public:
    // The new popup is held only by the pool, which lets go when a frame ends, so a test has to
    // add it to a parent or keep it in a RefPtr before running frames.
    static RecordingPopup* create() { return felt::createAutoreleased(new RecordingPopup); }
    bool init() override {
        // The base is set up first, and its failure is passed on before any button is made.
        if (!PopupLayer::init()) return false;
        // The places are 120 to either side of the window's middle at 320. With buttons 148 wide
        // they cover 126 to 274 and 366 to 514, so a tap on one cannot hit the other.
        for (float x : {200.0f, 440.0f}) {
            // createButton() only makes the button; placing it and adding it to the popup is left
            // to the caller.
            felt::ui::Button* button = createButton(7, "Same", 30);
            button->setPosition(x, 480);
            addChild(button);
            buttons.push_back(button);
        }
        return true;
    }
    void onButtonClicked(const int& tag) override { clicked.push_back(tag); }

    // Plain pointers to children that the popup owns, good only as long as the popup lives.
    std::vector<felt::ui::Button*> buttons;
    std::vector<int> clicked;
};

// A subclass that keeps the base's handler.
class SilentPopup : public PopupLayer {
public:
    static SilentPopup* create() { return felt::createAutoreleased(new SilentPopup); }
    bool init() override {
        if (!PopupLayer::init()) return false;
        button = createButton(3, "Ignored", 30);
        button->setPosition(320, 480);
        addChild(button);
        return true;
    }
    felt::ui::Button* button = nullptr;
};

using PopupLayerTest = DialogFixture;

TEST_F(PopupLayerTest, VeilSwallowsEveryTouchWhileItsButtonsStillWork) {
    // Shows first that the table's listener works; without this, a count that stays put under the
    // veil would prove nothing.
    tap({320, 100});
    ASSERT_EQ(tableTouches, 1) << "without a popup the table hears the touch";

    int answers = 0;
    MsgDlg* dialog = MsgDlg::create(felt::Language::ENGLISH, "Really?", [&] { ++answers; });
    ASSERT_NE(dialog, nullptr);
    table->addChild(dialog, 103, 11);
    frames(1);

    EXPECT_EQ(dialog->getColor(), felt::Color3B(0, 0, 0));
    EXPECT_EQ(dialog->getVeilOpacity(), 120);
    // A corner, a point above the panel and one just beside it: the panel ends at 49 + 542 = 591,
    // so 630 at its middle height is still outside.
    for (felt::Vec2 outside : {felt::Vec2{10, 10}, felt::Vec2{320, 900}, felt::Vec2{630, 480}}) tap(outside);
    EXPECT_EQ(tableTouches, 1) << "a touch outside the panel reaches nothing beneath";

    felt::Node* ok = dialog->getPanel()->getChildByTag(MsgDlg::OK_TAG);
    ASSERT_NE(ok, nullptr);
    tapNode(ok);
    tapNode(ok);
    EXPECT_EQ(answers, 2) << "OK runs its callback once per press";
    EXPECT_EQ(dialog->getParent(), table) << "and leaves the dialog open";

    tapNode(dialog->getPanel()->getChildByTag(MsgDlg::CANCEL_TAG));
    EXPECT_EQ(table->getChildByTag(11), nullptr) << "Cancel closes the dialog";
    EXPECT_EQ(answers, 2) << "without calling anything";
    tap({320, 100});
    EXPECT_EQ(tableTouches, 2) << "once it is gone the table hears touches again";
}

TEST_F(PopupLayerTest, VeilDimsTheTableButNotTheDialog) {
    // Placed at -1, under everything else, so the colour behind the veil is known to be full
    // white.
    felt::ColorLayer* white = felt::ColorLayer::create({255, 255, 255, 255});
    table->addChild(white, -1);
    MsgDlg* dialog = MsgDlg::create(felt::Language::ENGLISH, "Really?", nullptr);
    table->addChild(dialog, 103);
    const felt::Image shown = view().capture();
    // The corner is clear of the panel, so the pixel shows the veil and the white alone: black at
    // 120 of 255 leaves 255 - 120 = 135.
    const felt::Color4B dimmed = shown.pixelAt(10, 10);
    EXPECT_NEAR(dimmed.r, 255 - 120, 2) << "the table under a veil of black at 120";
    // The panel's middle (a dark, nearly opaque image) is drawn at its own opacity.
    const felt::Vec2 middle = centreOf(dialog->getPanel());
    // The image counts its rows from the top and the scene from the bottom, hence the flip over
    // the window's height of 960.
    const felt::Color4B panel = shown.pixelAt(static_cast<int>(middle.x), 960 - static_cast<int>(middle.y));
    EXPECT_LT(panel.r, 80) << "not washed out by the table";
    // The veil's 120 must not pass down to the panel, or the table would shine through the dialog.
    EXPECT_EQ(dialog->getPanel()->getDisplayedOpacity(), 255);
}

TEST_F(PopupLayerTest, ButtonsReachTheHandlerWithTheirTag) {
    RecordingPopup* popup = RecordingPopup::create();
    table->addChild(popup);
    for (felt::ui::Button* button : popup->buttons) tapNode(button);
    EXPECT_EQ(popup->clicked, (std::vector<int>{7, 7}));

    felt::ui::Button* button = popup->buttons.front();
    EXPECT_EQ(button->getContentSize(), felt::Size(148, 58));
    EXPECT_EQ(button->getTitleColor(), felt::Color3B(139, 195, 74));
    EXPECT_FLOAT_EQ(button->getZoomScale(), 0.4f);
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), 30);
    EXPECT_TRUE(button->getTitleFontName().empty()) << "the system font";

    // The handler is called by hand with senders that have no button tag to give; both must be
    // dropped before onButtonClicked(), so the count stays at the two real taps.
    popup->onButtonClickedPrivate(popup);  // not a button
    popup->onButtonClickedPrivate(nullptr);
    EXPECT_EQ(popup->clicked.size(), 2u);
}

TEST_F(PopupLayerTest, BaseIgnoresClicksAndAnswersTrueToTheBackKey) {
    SilentPopup* popup = SilentPopup::create();
    table->addChild(popup);
    // The base's handler does nothing with a click, so the popup is still on the table afterwards.
    tapNode(popup->button);
    EXPECT_EQ(popup->getParent(), table);
    EXPECT_TRUE(popup->closePopup());
}

TEST_F(PopupLayerTest, DestroyedWithoutCleanupLeavesNoListenerBehind) {
    {
        // This reference keeps the popup alive through its removal. As the removal skips the
        // cleanup, only the popup's destruction is left to take its listener away; one left behind
        // would swallow the tap below and the count would stay 0.
        felt::RefPtr<RecordingPopup> popup(RecordingPopup::create());
        table->addChild(popup.get());
        popup->removeFromParentAndCleanup(false);
    }
    frames(1);  // drains the pool: the popup is gone
    tap({320, 100});
    EXPECT_EQ(tableTouches, 1);
}

// --- MenuIconText ----------------------------------------------------------------------------------

using MenuIconTextTest = DialogFixture;

TEST_F(MenuIconTextTest, LaysOutIconOverCaption) {
    MenuIconText* item = MenuIconText::create("menu/ic_undo_white_24dp.png", "Undo");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), felt::Size(128, 78));
    // An icon 48 high centred at 50 covers 26 to 74, which leaves the strip below it for the
    // caption centred at 14.
    EXPECT_EQ(item->getButton()->getPosition(), felt::Vec2(64, 50));
    // The icon's button takes no touches of its own, so a press anywhere on the item is handled by
    // the item.
    EXPECT_FALSE(item->getButton()->isTouchEnabled());
    EXPECT_EQ(item->getTitle()->getPosition(), felt::Vec2(64, 14));
    EXPECT_EQ(item->getTitle()->getString(), "Undo");
    EXPECT_FLOAT_EQ(item->getTitle()->getFontSize(), 16);
    EXPECT_NE(item->getTitle()->getFontFile().find("fonts/NotoSansCJKjp-Medium.otf"), std::string::npos);
}

// One missing or damaged icon must not take its control away (the player would lose New Game over
// one file): the item shows the placeholder at the icon's size and still clicks, grows and dims.
TEST_F(MenuIconTextTest, AnIconThatCannotBeReadKeepsAWorkingControl) {
    // The process id in the name keeps test runs at the same time from sharing, or removing, each
    // other's file.
    const std::string damaged = (std::filesystem::temp_directory_path() /
                                 ("tavolin8-menu-icon-" + std::to_string(::getpid()) + ".png"))
                                    .string();
    // The file starts like a PNG, so it passes for one until the picture itself is read. The
    // stream is a temporary, closed at the end of this statement, so the file is complete before
    // it is loaded.
    std::ofstream(damaged, std::ios::binary) << "\x89PNG\r\n\x1a\n not the rest of a picture";
    for (const std::string& icon : {std::string("menu/no-such-icon.png"), damaged}) {
        SCOPED_TRACE(icon);
        ::testing::internal::CaptureStderr();
        MenuIconText* item = MenuIconText::create(icon, "New");
        // Capturing has to end before the first ASSERT: a return in between would leave it on, and
        // gtest allows only one capture of stderr at a time.
        const std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_NE(item, nullptr);
        EXPECT_NE(log.find("cannot load"), std::string::npos) << log;
        felt::ui::Button* button = item->getButton();
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->hasNormalImage());
        EXPECT_EQ(button->getShownImage(), 1) << "the placeholder shows";
        EXPECT_EQ(button->getContentSize(), felt::Size(48, 48)) << "as large as the icons";
        EXPECT_EQ(item->getContentSize(), felt::Size(128, 78));

        item->setPosition(100, 100);
        table->addChild(item);
        int clicks = 0;
        item->addClickListener([&](felt::Ref*) { ++clicks; });
        // The finger goes down here and stays down until release(), so the enlarged icon can be
        // read during the press.
        Finger finger(*this, centreOf(item));
        EXPECT_FLOAT_EQ(button->getFaceScale(), 1.25f);
        finger.release();
        EXPECT_EQ(clicks, 1);
        item->setEnabled(false);
        EXPECT_EQ(button->getOpacity(), 60);
        tapNode(item);
        EXPECT_EQ(clicks, 1);
        // The next round puts its item on the same spot, and this one's listener refers to a
        // counter that ends with the round.
        item->removeFromParent();
    }
    std::filesystem::remove(damaged);
}

TEST_F(MenuIconTextTest, PressEnlargesOnlyTheIcon) {
    MenuIconText* item = MenuIconText::create("menu/ic_undo_white_24dp.png", "Undo");
    item->setPosition(100, 100);
    table->addChild(item);
    int clicks = 0;
    item->addClickListener([&](felt::Ref*) { ++clicks; });

    Finger finger(*this, centreOf(item));
    // Only the icon's face grows; the caption and the item keep a scale of 1, so the layout does
    // not move under the finger.
    EXPECT_FLOAT_EQ(item->getButton()->getFaceScale(), 1.25f);
    EXPECT_FLOAT_EQ(item->getTitle()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(item->getScaleX(), 1.0f);
    finger.release();
    EXPECT_FLOAT_EQ(item->getButton()->getFaceScale(), 1.0f);
    EXPECT_EQ(clicks, 1);
    // The item keeps the touch to itself, so a press on the menu never counts as one on the table.
    EXPECT_EQ(tableTouches, 0);
}

TEST_F(MenuIconTextTest, DisabledIsDimAndDeaf) {
    MenuIconText* item = MenuIconText::create("menu/ic_undo_white_24dp.png", "Undo");
    item->setPosition(100, 100);
    table->addChild(item);
    int clicks = 0;
    item->addClickListener([&](felt::Ref*) { ++clicks; });

    item->setEnabled(false);
    EXPECT_EQ(item->getButton()->getOpacity(), 60);
    EXPECT_EQ(item->getTitle()->getOpacity(), 60);
    // The disabled item still sits under the finger, but the tap must not run the listener, which
    // stays attached and works again once the item is enabled.
    tapNode(item);
    EXPECT_EQ(clicks, 0);
    EXPECT_FLOAT_EQ(item->getButton()->getFaceScale(), 1.0f);

    item->setEnabled(true);
    EXPECT_EQ(item->getButton()->getOpacity(), 255);
    EXPECT_EQ(item->getTitle()->getOpacity(), 255);
    tapNode(item);
    EXPECT_EQ(clicks, 1);
}

TEST_F(MenuIconTextTest, SettersRetainTheNewAndReleaseTheOld) {
    MenuIconText* item = MenuIconText::create("menu/ic_undo_white_24dp.png", "Undo");
    felt::ui::Button* held = item->getButton();
    const auto count = held->getReferenceCount();
    // A setter that released the old object before retaining the new one could destroy it here,
    // since both are the same.
    item->setButton(held);
    EXPECT_EQ(held->getReferenceCount(), count) << "setting the held object changes nothing";

    // Held by the test itself, so the count can be compared before and after without the label
    // going away in between.
    felt::RefPtr<felt::Label> other(felt::Label::createWithSystemFont("x", 10));
    felt::Label* oldTitle = item->getTitle();
    const auto oldCount = oldTitle->getReferenceCount();
    const auto newCount = other->getReferenceCount();
    item->setTitle(other.get());
    EXPECT_EQ(other->getReferenceCount(), newCount + 1);
    // The old title can be read here only because something besides the item's own reference still
    // holds it, so its count before must have been at least 2.
    EXPECT_EQ(oldTitle->getReferenceCount(), oldCount - 1);
}

}  // namespace
