/*
 * Drives the card table and its dialogs through simulated keys and checks where the focus ring
 * stands and what the game did. A test starts a known deal, sends keys to the view, lets
 * animations finish with idle() or frames(), then reads the ring through focus() and the game
 * through its history, move status and stored settings. The ring's switch and the clipboard
 * outlive a scene, so the fixture resets them. On a table played by touch the first arrow key
 * shows the ring without moving it, which is why several tests begin with a key that seems to do
 * nothing.
 */
#include "scene/KeyboardPlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "felt/backend/Clipboard.h"
#include "felt/io/KeyValueStore.h"
#include "felt/scene/Label.h"
#include "felt/ui/CheckBox.h"
#include "felt/ui/ListView.h"
#include "felt/ui/Slider.h"
#include "game/scene/SceneFixture.h"
#include "store/DealCode.h"
#include "ui/NoticePopup.h"
#include "ui/SettingLayer.h"
#include "ui/ThemeLayer.h"

namespace {

using felt::KeyCode;
using scenetest::dealOf;
using scenetest::faceName;
using scenetest::packDeal;

// The pack deal's bottom row, left to right: d09 d10 d11 d12 d13 h01 h02 (d13 a King, d12 + h01 and
// d11 + h02 pairs); the stock starts h03.
class KeyboardPlayTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        // The base fixture comes first, then the state that outlives a scene is cleared. setActive
        // is static: a ring left on by an earlier test would make the first arrow move it and
        // shift the expected cards by one.
        SceneFixture::SetUp();
        KeyboardPlay::setActive(false);
        felt::clipboard::setText("");
    }
    void TearDown() override {
        // Switched off again so that tests of other fixtures in the same process do not start with
        // the ring on.
        KeyboardPlay::setActive(false);
        SceneFixture::TearDown();
    }

    KeyboardPlay* keyboard() {
        // Looked up in the running scene at each call, so the answer stays right after start() or
        // a confirmed dialog has replaced the scene.
        auto* play = dynamic_cast<KeyboardPlay*>(running()->getChildByTag(KeyboardPlay::TAG));
        EXPECT_NE(play, nullptr);
        return play;
    }
    void press(KeyCode code) {
        // Press and release arrive with no frame between them, and one frame follows. A move's
        // animation takes longer, so tests that play a card call idle() afterwards.
        view()->keyPressed(code);
        view()->keyReleased(code);
        frames(1);
    }
    // A key held down: its press, `repeats` presses the system repeats, then its release.
    void hold(KeyCode code, int repeats) {
        // One plain press and then the repeats, which the second argument marks: hold(RIGHT, 2)
        // sends three key events and moves the ring three cards.
        view()->keyPressed(code);
        for (int i = 0; i < repeats; ++i) {
            frames(1);
            view()->keyPressed(code, true);
        }
        view()->keyReleased(code);
        frames(1);
    }
    void pressWithCtrl(KeyCode code) {
        // Ctrl stays down over the whole inner press and is let go last, so the next plain letter
        // is not taken together with it.
        view()->keyPressed(KeyCode::CTRL);
        press(code);
        view()->keyReleased(KeyCode::CTRL);
    }
    // What the ring is on: a card's name, "draw", or "<tag>" of a dialog's control; "" for nothing.
    std::string focus() {
        // The card test comes first, so a focused card gives its name whatever the target's kind.
        // This asks for the target and not whether the ring is shown; a test that cares about that
        // checks isRingShown() too.
        const auto target = keyboard()->focused();
        if (!target) return "";
        if (auto* card = dynamic_cast<CardSprite*>(target->node)) return faceName(*card->getCard());
        if (target->kind == KeyboardPlay::Target::Kind::DRAW) return "draw";
        return "<" + std::to_string(target->node->getTag()) + ">";
    }
    std::string noticeText() {
        // Takes the first notice among the scene's direct children. No notice and a notice without
        // a label both give "".
        for (felt::Node* child : running()->getChildren())
            if (auto* notice = dynamic_cast<NoticePopup*>(child))
                return notice->getMessage() ? notice->getMessage()->getString() : "";
        return "";
    }
};

TEST_F(KeyboardPlayTest, TheRingShowsOnTheFirstNavigationKeyAndGoesWithARealTouch) {
    start(packDeal());
    EXPECT_FALSE(KeyboardPlay::isActive());
    EXPECT_FALSE(keyboard()->isRingShown()) << "a table played by touch looks as it always did";

    press(KeyCode::RIGHT);
    EXPECT_TRUE(keyboard()->isRingShown());
    EXPECT_EQ(focus(), "d09") << "the first key shows the ring where it is, first in reading order";

    // Each arrow goes to the nearest open card that way; nothing that way: it stays.
    const struct {
        KeyCode key;
        const char* to;
    } steps[] = {
        {KeyCode::RIGHT, "d10"}, {KeyCode::RIGHT, "d11"}, {KeyCode::UP, "d11"},    {KeyCode::DOWN, "draw"},
        {KeyCode::UP, "d12"},    {KeyCode::RIGHT, "d13"}, {KeyCode::RIGHT, "h01"}, {KeyCode::RIGHT, "h02"},
        {KeyCode::RIGHT, "h02"}, {KeyCode::TAB, "draw"},  {KeyCode::TAB, "d09"},   {KeyCode::LEFT, "d09"},
    };
    // Up from d11 stays, as the row above is still covered. Down reaches the draw pile, and Up
    // from there lands on d12, not on the d11 it came from: the way back is worked out afresh. Tab
    // goes from h02 to the draw pile and then round to d09.
    for (const auto& step : steps) {
        press(step.key);
        EXPECT_EQ(focus(), step.to) << felt::keyCodeName(step.key);
    }
    // The ring stands on d09, first in reading order, so a step backwards has to wrap round to the
    // draw pile.
    view()->keyPressed(KeyCode::SHIFT);
    press(KeyCode::TAB);
    view()->keyReleased(KeyCode::SHIFT);
    EXPECT_EQ(focus(), "draw") << "Shift+Tab goes round backwards";

    // A touch on the empty table (nothing is played) hides the ring for this game and the next.
    tap(felt::Vec2(20, 620));
    EXPECT_FALSE(KeyboardPlay::isActive());
    EXPECT_FALSE(keyboard()->isRingShown());
    EXPECT_EQ(game->historyRef().size(), 0u);
}

TEST_F(KeyboardPlayTest, AHeldArrowKeepsMovingTheRingAndOtherHeldKeysActOnce) {
    start(packDeal());
    press(KeyCode::RIGHT);
    ASSERT_EQ(focus(), "d09");
    hold(KeyCode::RIGHT, 2);
    EXPECT_EQ(focus(), "d12") << "the press and each repeat move one card on";
    // Eleven key events for a way of three cards: the surplus ones must leave the ring on d09 and
    // not wrap round as Tab does.
    hold(KeyCode::LEFT, 10);
    EXPECT_EQ(focus(), "d09") << "and stop at the last card that way";

    // Enter held on a King plays it once; the repeats do not play the card the ring moved to.
    hold(KeyCode::RIGHT, 3);
    ASSERT_EQ(focus(), "d13");
    hold(KeyCode::ENTER, 5);
    idle();
    EXPECT_EQ(at(4, 6), nullptr);
    // The ring now stands on d12 or h01, which pair with each other, so a repeat taken as a new
    // Enter would have left a second record here.
    EXPECT_EQ(game->historyRef().size(), 1u);

    hold(KeyCode::D, 5);
    idle();
    ASSERT_EQ(game->historyRef().size(), 2u) << "a held D draws one card";
    hold(KeyCode::U, 5);
    idle();
    EXPECT_EQ(game->historyRef().size(), 1u) << "a held U undoes one move, not the game";
    view()->keyPressed(KeyCode::CTRL);
    hold(KeyCode::Z, 5);
    view()->keyReleased(KeyCode::CTRL);
    idle();
    EXPECT_EQ(game->historyRef().size(), 0u);
    EXPECT_NE(at(4, 6), nullptr) << "the King is back";

    // In a dialog a held arrow moves the focus on; a held Enter taps once.
    press(KeyCode::S);
    frames(10);
    ASSERT_NE(game->getChildByTag(MainScene::SETTING_LAYER_TAG), nullptr);
    ASSERT_EQ(focus(), "<1>") << "the ring shows on the first control";
    // The current setting is read first and then serves as the default of the second read, so a
    // toggle that was never stored fails. The hold sends six key events; if all of them toggled,
    // the even number would bring the old value back.
    const bool clock = felt::KeyValueStore::shared().getBool("timeKey", true);
    hold(KeyCode::ENTER, 5);
    EXPECT_EQ(felt::KeyValueStore::shared().getBool("timeKey", clock), !clock) << "toggled once";
    // A press and one repeat: from <1> over <2> to <10>.
    hold(KeyCode::DOWN, 1);
    EXPECT_EQ(focus(), "<10>");
}

TEST_F(KeyboardPlayTest, EnterPlaysTheFocusedCardAsATapAndTheRingMovesToTheNearestCard) {
    start(packDeal());
    // Five keys make four moves: the first shows the ring on d09, the others go to d10, d11, d12
    // and d13.
    for (KeyCode key : {KeyCode::RIGHT, KeyCode::RIGHT, KeyCode::RIGHT, KeyCode::RIGHT, KeyCode::RIGHT})
        press(key);
    ASSERT_EQ(focus(), "d13");
    press(KeyCode::ENTER);  // a King goes alone
    idle();
    EXPECT_EQ(at(4, 6), nullptr);
    EXPECT_EQ(game->historyRef().size(), 1u);
    EXPECT_EQ(felt::KeyValueStore::shared().getInt("playCntKey", 0), 1) << "counted as a touch counts it";
    // d12 and h01 lie on either side of the gap, so both are accepted; the next key plays the same
    // pair from either of them.
    const std::string next = focus();
    EXPECT_TRUE(next == "d12" || next == "h01") << next;

    press(KeyCode::SPACE);  // d12 + h01, or h01 + d12
    idle();
    EXPECT_EQ(at(3, 6), nullptr);
    EXPECT_EQ(at(5, 6), nullptr);
    EXPECT_EQ(game->historyRef().size(), 2u);
    checkRest("after two moves by keyboard");
}

TEST_F(KeyboardPlayTest, WithSeveralPartnersTheArrowsChooseAmongThem) {
    // The last seven names are the open bottom row. Pairs add up to 13, so c05 can go with c08 or
    // with d08.
    const std::vector<std::string> pyramid = {
        "c01", "c02", "c03", "c04", "c06", "c07", "c09", "c10", "c11", "d01", "d02", "d03", "d04", "d05",
        "d06", "d07", "d09", "d10", "d11", "d12", "d13", "c05", "c08", "d08", "h10", "h11", "c12", "s10"};
    start(dealOf(pyramid, {}));
    press(KeyCode::RIGHT);
    ASSERT_EQ(focus(), "c05");
    press(KeyCode::ENTER);
    idle();
    // With a single partner the pair would have gone at once. With two, the game stays in TINT and
    // nothing is recorded until one is chosen.
    ASSERT_EQ(game->getMoveStatus(), MOVE_STATUS::TINT);
    EXPECT_EQ(focus(), "c08") << "the ring goes to the nearest partner";
    press(KeyCode::RIGHT);
    EXPECT_EQ(focus(), "d08");
    press(KeyCode::RIGHT);
    EXPECT_EQ(focus(), "d08") << "only the partners and the selected card take the ring";
    press(KeyCode::LEFT);
    press(KeyCode::LEFT);
    EXPECT_EQ(focus(), "c05");

    // Enter on the selected card itself ends the selection; a second time, the chosen partner goes.
    press(KeyCode::ENTER);
    idle();
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::MOVE);
    EXPECT_EQ(game->historyRef().size(), 0u);
    // The new selection puts the ring on c08 again, so a single RIGHT is enough to choose d08.
    press(KeyCode::ENTER);
    idle();
    ASSERT_EQ(game->getMoveStatus(), MOVE_STATUS::TINT);
    press(KeyCode::RIGHT);
    press(KeyCode::ENTER);
    idle();
    EXPECT_EQ(at(0, 6), nullptr);
    EXPECT_NE(at(1, 6), nullptr);
    EXPECT_EQ(at(2, 6), nullptr) << "c05 went with d08, the partner the ring was on";
    checkRest("after the chosen pair");
}

TEST_F(KeyboardPlayTest, LettersGiveTheMenuCommands) {
    start(packDeal());
    press(KeyCode::D);
    idle();
    ASSERT_NE(game->getDeck()->getCard1(), nullptr);
    EXPECT_EQ(faceName(*game->getDeck()->getCard1()->getCard()), "h03");
    EXPECT_EQ(game->historyRef().size(), 1u);
    press(KeyCode::U);
    idle();
    EXPECT_EQ(game->historyRef().size(), 0u);
    press(KeyCode::D);
    idle();
    pressWithCtrl(KeyCode::Z);
    idle();
    EXPECT_EQ(game->historyRef().size(), 0u) << "Ctrl+Z undoes too";
    // The history was just emptied by Ctrl+Z, so a draw made by mistake would show as one record.
    pressWithCtrl(KeyCode::D);
    idle();
    EXPECT_EQ(game->historyRef().size(), 0u) << "Ctrl with another letter is no command";
    EXPECT_FALSE(KeyboardPlay::isActive()) << "commands do not show the ring";

    press(KeyCode::H);
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::HINT);
    const std::string hinted = focus();
    // A hint can offer several cards and the test does not fix which one gets the ring; one match
    // by name is enough.
    bool onACandidate = false;
    for (const auto& candidate : game->getPyramid()->getCandidates())
        onACandidate |= faceName(*candidate->getCard()) == hinted;
    EXPECT_TRUE(onACandidate) << "the ring waits on the hint: " << hinted;

    const struct {
        KeyCode key;
        int tag;
    } dialogs[] = {{KeyCode::N, MainScene::MSG_DLG_TAG},
                   {KeyCode::S, MainScene::SETTING_LAYER_TAG},
                   {KeyCode::T, MainScene::THEME_LAYER_TAG}};
    // Each dialog has to be gone before the next letter, since letters do nothing while one is
    // open. The D pressed inside would leave a draw in the history, which is checked once after
    // the loop.
    for (const auto& dialog : dialogs) {
        press(dialog.key);
        EXPECT_NE(game->getChildByTag(dialog.tag), nullptr) << felt::keyCodeName(dialog.key);
        press(KeyCode::D);  // a dialog is open: the table's letters do nothing
        press(KeyCode::BACK);
        frames(10);
        EXPECT_EQ(game->getChildByTag(dialog.tag), nullptr) << "Escape closes it as the back key did";
    }
    EXPECT_EQ(game->historyRef().size(), 0u);
}

TEST_F(KeyboardPlayTest, DialogsAreUsableWithTabArrowsEnterAndEscape) {
    start(packDeal());
    press(KeyCode::S);
    frames(10);
    auto* settings = dynamic_cast<SettingLayer*>(game->getChildByTag(MainScene::SETTING_LAYER_TAG));
    ASSERT_NE(settings, nullptr);
    // No arrow has been pressed yet, so this one shows the ring on the first control; the next
    // Down moves it on to <2>.
    press(KeyCode::DOWN);
    EXPECT_EQ(focus(), "<1>") << "the first control: the clock's check box";
    press(KeyCode::ENTER);
    // The default is the opposite of the expected value, here and after SPACE, so a setting that
    // was never written fails the check.
    EXPECT_FALSE(felt::KeyValueStore::shared().getBool("timeKey", true));
    press(KeyCode::SPACE);
    EXPECT_TRUE(felt::KeyValueStore::shared().getBool("timeKey", false));

    press(KeyCode::DOWN);
    EXPECT_EQ(focus(), "<2>");
    press(KeyCode::DOWN);
    ASSERT_EQ(focus(), "<10>") << "the volume slider";
    auto* volume = dynamic_cast<felt::ui::Slider*>(keyboard()->focused()->node);
    // The middle leaves room both ways: 0.5 + 0.05 gives 0.55, and two steps left from there give
    // 0.45.
    volume->setValue(0.5f);
    press(KeyCode::RIGHT);
    EXPECT_NEAR(volume->getValue(), 0.55f, 0.001f) << "a twentieth of its range";
    EXPECT_NEAR(felt::KeyValueStore::shared().getFloat("volumeKey", 0), 0.55f, 0.001f);
    press(KeyCode::LEFT);
    press(KeyCode::LEFT);
    EXPECT_NEAR(volume->getValue(), 0.45f, 0.001f);

    // Down through the list to its last row: the list scrolls it into view.
    auto onCopyRow = [this] {
        // Tag and type must both match, so a control of another type with the same tag is not
        // taken for the row.
        const auto target = keyboard()->focused();
        return target && target->node->getTag() == SettingLayer::COPY_DEAL_CODE &&
               dynamic_cast<felt::ui::Layout*>(target->node);
    };
    // The limit ends the loop if the ring gets stuck; the assertion after it then fails and prints
    // where the ring was.
    for (int i = 0; i < 30 && !onCopyRow(); ++i) press(KeyCode::DOWN);
    ASSERT_TRUE(onCopyRow()) << focus();
    const auto row = keyboard()->focused();
    EXPECT_GT(settings->getList()->getScrollOffset(), 0);
    const felt::Rect clip = settings->getList()->getWorldClipRect();
    EXPECT_TRUE(clip.containsPoint(row->point)) << "the focused row is in view";

    // The bottom bar: Tab goes round the controls in reading order, to Close.
    for (int i = 0; i < 30 && focus() != "<102>"; ++i) press(KeyCode::TAB);
    ASSERT_EQ(focus(), "<102>");
    press(KeyCode::ENTER);
    EXPECT_EQ(game->getChildByTag(MainScene::SETTING_LAYER_TAG), nullptr);
    EXPECT_EQ(focus(), "d09") << "the table has the ring again";
}

TEST_F(KeyboardPlayTest, CopiedDealCodeStartsThatDealWhenPastedAndConfirmed) {
    start(packDeal());
    press(KeyCode::S);
    auto* settings = dynamic_cast<SettingLayer*>(game->getChildByTag(MainScene::SETTING_LAYER_TAG));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getDealCode(), DealCode::encode(packDeal()));
    settings->copyDealCode();
    EXPECT_EQ(felt::clipboard::getText(), DealCode::encode(packDeal()));
    press(KeyCode::BACK);

    // Another deal is running when the code is pasted.
    start(scenetest::readDealFile(scenetest::dataDir() / "winnable.deal"));
    pressWithCtrl(KeyCode::V);
    ASSERT_NE(messageDialog(), nullptr) << "a question first";
    press(KeyCode::RIGHT);  // shows the ring on Cancel
    press(KeyCode::RIGHT);
    press(KeyCode::ENTER);  // OK
    ASSERT_NE(running(), nullptr);
    idle();
    ASSERT_EQ(game->getDealOrder().size(), 52u);
    for (std::size_t i = 0; i < 52; ++i)
        EXPECT_TRUE(game->getDealOrder()[i].isSame(packDeal()[i])) << i;
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::MOVE);
}

TEST_F(KeyboardPlayTest, ABadPastedCodeIsRefusedWithANoticeAndNothingElseChanges) {
    start(packDeal());
    // One draw makes the table differ from a fresh deal, so a refused code that dealt again would
    // show in dump().
    press(KeyCode::D);
    idle();
    const std::string before = dump();
    std::string damaged = DealCode::encode(packDeal());
    // The replacement surely differs from what was there: 'z' becomes 'y', anything else becomes
    // 'z'. The length stays the same, so the code has to be refused for its contents.
    damaged[10] = damaged[10] == 'z' ? 'y' : 'z';
    for (const std::string& text : {std::string(), std::string("hello"), damaged}) {
        felt::clipboard::setText(text);
        pressWithCtrl(KeyCode::V);
        EXPECT_EQ(noticeText(), "That is not a deal code") << text;
        EXPECT_EQ(messageDialog(), nullptr) << text;
        EXPECT_EQ(dump(), before) << text;
    }
    // Three refusals in a row must not pile up. noticeText() stops at the first notice, so they
    // are counted here.
    int notices = 0;
    for (felt::Node* child : game->getChildren()) notices += dynamic_cast<NoticePopup*>(child) ? 1 : 0;
    EXPECT_EQ(notices, 1) << "one notice at a time";
    // Seconds turned into frames at 60 a second, with five to spare.
    frames(static_cast<int>(NoticePopup::kShowSeconds * 60) + 5);
    EXPECT_EQ(noticeText(), "") << "it closes by itself";
}

}  // namespace
