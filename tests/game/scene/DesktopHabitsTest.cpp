// The desktop's keys and pointer on the game scene: Escape drops what is going on and never leaves,
// the back key keeps its meaning, Ctrl+Q saves and ends, F1 shows how to play, the pointer is a
// hand over what can be played or pressed, and the background covers a window of any shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "felt/backend/HeadlessView.h"
#include "felt/backend/SdlRenderDevice.h"
#include "felt/render/Image.h"
#include "felt/render/Renderer.h"
#include "felt/core/Director.h"
#include "felt/scene/Sprite.h"
#include "game/scene/SceneFixture.h"
#include "scene/KeyboardPlay.h"
#include "scene/VeilLayer.h"
#include "ui/HelpLayer.h"
#include "ui/SettingLayer.h"

namespace {

using felt::Cursor;
using felt::KeyCode;
using felt::Vec2;
using scenetest::dealOf;
using scenetest::packDeal;

// The pack deal's bottom row, left to right: d09 d10 d11 d12 d13 h01 h02 (d13 a King).
class DesktopHabitsTest : public scenetest::SceneFixture {
protected:
    void TearDown() override {
        // The switch is set on the class and not on a scene, so it is put back here, before the
        // fixture takes its own things down.
        KeyboardPlay::setActive(false);
        SceneFixture::TearDown();
    }
    // Presses and lets go with no frame in between, then runs ten frames so that whatever the key
    // set off can show before the caller looks.
    void press(KeyCode code) {
        view()->keyPressed(code);
        view()->keyReleased(code);
        frames(10);
    }
    // Ctrl goes down before the key and comes up only after the ten frames of press(), so it is
    // held for the whole command.
    void pressWithCtrl(KeyCode code) {
        view()->keyPressed(KeyCode::CTRL);
        press(code);
        view()->keyReleased(KeyCode::CTRL);
    }
    // No frame runs between the move and the reading: the view has to know the right cursor as
    // soon as the pointer arrives.
    Cursor cursorAt(Vec2 point) {
        view()->mouseMoved(point);
        return view()->getCursor();
    }
    // White is the colour of an untinted card. Places whose card is gone have a null sprite and
    // are passed over, and the stock and waste are not looked at.
    bool allCardsWhite() const {
        for (const auto& row : game->getPyramid()->getRows())
            for (int x = 0; x < row.size(); ++x)
                if (CardSprite* card = row.getSprite(x); card && !(card->getColor() == felt::Color3B::white()))
                    return false;
        return true;
    }
};

TEST_F(DesktopHabitsTest, EscapeEndsAHintOrASelectionAndOtherwiseLeavesTheGameRunning) {
    start(packDeal());
    press(KeyCode::ESCAPE);
    EXPECT_FALSE(director->isEnding()) << "Escape on the table does not leave";
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::MOVE);

    tapHint();
    ASSERT_EQ(game->getMoveStatus(), MOVE_STATUS::HINT);
    press(KeyCode::ESCAPE);
    idle();
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::MOVE);
    // The list of candidates and the tint on the sprites are two separate traces of a hint, so
    // each is checked.
    EXPECT_TRUE(game->getPyramid()->getCandidates().empty());
    EXPECT_TRUE(allCardsWhite()) << "the hint's tint is gone";

    // Several partners: c05 with c08 or d08.
    const std::vector<std::string> pyramid = {
        "c01", "c02", "c03", "c04", "c06", "c07", "c09", "c10", "c11", "d01", "d02", "d03", "d04", "d05",
        "d06", "d07", "d09", "d10", "d11", "d12", "d13", "c05", "c08", "d08", "h10", "h11", "c12", "s10"};
    // The last seven names are the bottom row, so c05, c08 and d08 all lie open. 5 + 8 makes 13
    // twice over, and with two partners to choose from the first tap stops at TINT instead of
    // playing a pair.
    start(dealOf(pyramid, {}));
    // The point is kept because the same spot is tapped again after Escape, which also shows that
    // the card still lies there.
    const Vec2 c05 = find("c05")->getPosition();
    tap(c05);
    idle();
    ASSERT_EQ(game->getMoveStatus(), MOVE_STATUS::TINT);
    press(KeyCode::ESCAPE);
    idle();
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::MOVE);
    EXPECT_EQ(game->getTouchedCard(), nullptr);
    EXPECT_TRUE(allCardsWhite());
    // A dropped selection is not a move: nothing may be left for Undo.
    EXPECT_EQ(game->historyRef().size(), 0u);
    EXPECT_FALSE(director->isEnding());
    // The card plays as before.
    tap(c05);
    idle();
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::TINT);
    checkRest("a selection again after Escape");
}

TEST_F(DesktopHabitsTest, EscapeAndTheBackKeyCloseEveryDialogButOnlyTheBackKeyLeaves) {
    start(packDeal());
    struct Dialog {
        KeyCode opens;
        int tag;
    };
    const Dialog dialogs[] = {{KeyCode::N, MainScene::MSG_DLG_TAG},
                              {KeyCode::S, MainScene::SETTING_LAYER_TAG},
                              {KeyCode::T, MainScene::THEME_LAYER_TAG},
                              {KeyCode::F1, HelpLayer::TAG}};
    // Two closing keys times four dialogs gives eight rounds on one running game, so each round
    // also depends on the one before having left the table free for the next dialog.
    for (KeyCode closes : {KeyCode::ESCAPE, KeyCode::BACK})
        for (const Dialog& dialog : dialogs) {
            SCOPED_TRACE(std::string(felt::keyCodeName(dialog.opens)) + " closed by " + felt::keyCodeName(closes));
            press(dialog.opens);
            ASSERT_NE(game->getChildByTag(dialog.tag), nullptr);
            press(closes);
            EXPECT_EQ(game->getChildByTag(dialog.tag), nullptr);
            EXPECT_FALSE(director->isEnding());
        }
    // A King goes alone, so this single tap makes exactly one move, and the saved list "h" is
    // expected to hold one entry below.
    tap(find("d13")->getPosition());
    idle();
    press(KeyCode::BACK);
    EXPECT_TRUE(director->isEnding()) << "the back key on the table saves and leaves";
    ASSERT_TRUE(hasSavedGame());
    EXPECT_EQ(savedGame()["h"].asValueVector().size(), 1u);
}

TEST_F(DesktopHabitsTest, CtrlQSavesAndEndsTheGameEvenFromADialog) {
    for (bool inDialog : {false, true}) {
        SCOPED_TRACE(inDialog ? "settings open" : "on the table");
        // Without this, a file saved by the first round would satisfy the hasSavedGame() check of
        // the second even if Ctrl+Q had saved nothing.
        felt::FileService::shared().removeFile(MainScene::savedGamePath());
        start(packDeal());
        tap(find("d13")->getPosition());
        idle();
        if (inDialog) press(KeyCode::S);
        press(KeyCode::Q);
        EXPECT_FALSE(director->isEnding()) << "Q alone is no command";
        // A Ctrl let go in another window (the release never came here) is not held any more.
        view()->keyPressed(KeyCode::CTRL);
        // Going to the background and back stands for the window losing and regaining the focus
        // while Ctrl is down. The view must forget the held key there, or the plain Q that follows
        // would end the game.
        view()->setInBackground(true);
        view()->setInBackground(false);
        press(KeyCode::Q);
        EXPECT_FALSE(director->isEnding()) << "a Ctrl released elsewhere";
        // Closes the press made by hand above, so that pressWithCtrl() starts from a Ctrl that is
        // up.
        view()->keyReleased(KeyCode::CTRL);
        pressWithCtrl(KeyCode::Q);
        EXPECT_TRUE(director->isEnding());
        ASSERT_TRUE(hasSavedGame());
        EXPECT_EQ(savedGame()["h"].asValueVector().size(), 1u);
        // The round has ended the director, so the fixture is taken down and set up afresh for the
        // next one. After the last round this leaves a fresh set-up for the ordinary TearDown() to
        // clear.
        SceneFixture::TearDown();
        SceneFixture::SetUp();
    }
}

TEST_F(DesktopHabitsTest, F1ShowsHowToPlayOverTheTableOnly) {
    start(packDeal());
    press(KeyCode::F1);
    auto* help = dynamic_cast<HelpLayer*>(game->getChildByTag(HelpLayer::TAG));
    ASSERT_NE(help, nullptr);
    // The rules, the keys and a picture of the 28 cards of the pyramid and the stock's three.
    const std::vector<std::string> texts = textsOf(help);
    EXPECT_GE(texts.size(), 3u);
    int cards = 0;
    // A child of the picture counts as a card only if it has children of its own; plain children
    // add nothing to the count.
    for (felt::Node* child : help->getPicture()->getChildren()) cards += child->getChildrenCount() > 0 ? 1 : 0;
    EXPECT_EQ(cards, 28 + 3);
    press(KeyCode::D);
    EXPECT_EQ(game->historyRef().size(), 0u) << "the table's keys wait while it is open";
    press(KeyCode::F1);
    EXPECT_EQ(game->getChildByTag(HelpLayer::TAG), nullptr) << "F1 again closes it";

    press(KeyCode::F1);
    // The layer is looked up again because the earlier pointer belongs to the one that F1 has just
    // closed.
    help = dynamic_cast<HelpLayer*>(game->getChildByTag(HelpLayer::TAG));
    ASSERT_NE(help, nullptr);
    tap(centreOf(help->getPanel()->getChildByTag(HelpLayer::CLOSE_TAG)));
    frames(10);
    EXPECT_EQ(game->getChildByTag(HelpLayer::TAG), nullptr) << "its button closes it";

    press(KeyCode::S);
    press(KeyCode::F1);
    EXPECT_EQ(game->getChildByTag(HelpLayer::TAG), nullptr) << "not over another dialog";
}

TEST_F(DesktopHabitsTest, ThePointerIsAHandOverWhatCanBePlayedOrPressed) {
    start(packDeal());
    // Row 5 is the one above the bottom row. The point lies 3 units under the card's top edge, and
    // the loop below makes sure that no open card reaches it; otherwise a hand there could come
    // from a neighbour.
    CardSprite* covered = at(0, 5);
    const felt::Rect box = covered->getBoundingBox();
    const Vec2 coveredStrip(box.getMidX(), box.getMaxY() - 3);
    for (const auto& entry : game->getPyramid()->getActiveCards())
        ASSERT_FALSE(entry->sprite->getBoundingBox().containsPoint(coveredStrip));

    struct Place {
        const char* name;
        Vec2 point;
        Cursor cursor;
    };
    const Place places[] = {
        {"an open card", centre(4, 6), Cursor::HAND},
        {"a covered card", coveredStrip, Cursor::ARROW},
        {"the draw button", centreOf(game->getDrawMenuItem()), Cursor::HAND},
        {"Settings", centreOf(menuButton("Settings")), Cursor::HAND},
        {"Undo, disabled", centreOf(game->getUndoMenu()), Cursor::ARROW},
        {"the bare table", Vec2(20, 400), Cursor::ARROW},
        {"a margin beside the table", Vec2(-50, 400), Cursor::ARROW},
    };
    for (const Place& place : places) EXPECT_EQ(cursorAt(place.point), place.cursor) << place.name;

    // The table changes under a resting pointer: the King goes, and the pointer is no hand there.
    const Vec2 king = find("d13")->getPosition();
    EXPECT_EQ(cursorAt(king), Cursor::HAND);
    tap(king);
    idle();
    // The pointer is not moved again through cursorAt(): it is the drawn frame that has to bring
    // the cursor up to date with the table.
    static_cast<felt::HeadlessView*>(view())->capture();  // a drawn frame
    EXPECT_EQ(view()->getCursor(), Cursor::ARROW);

    // A dialog: only its controls.
    press(KeyCode::S);
    auto* settings = dynamic_cast<SettingLayer*>(game->getChildByTag(MainScene::SETTING_LAYER_TAG));
    ASSERT_NE(settings, nullptr);
    // centre(5, 6) is h01, an open card of the bottom row, so the arrow comes from the dialog
    // above it and not from the card being covered.
    EXPECT_EQ(cursorAt(centre(5, 6)), Cursor::ARROW) << "the cards under the dialog";
    EXPECT_EQ(cursorAt(centreOf(settings->getChildByTag(SettingLayer::CLOSE_TAG))), Cursor::HAND);
}

TEST_F(DesktopHabitsTest, TheBackgroundCoversAWindowOfAnyShape) {
    start(packDeal());
    felt::Node* background = game->getChildByTag(MainScene::BACKGROUND_TAG);
    ASSERT_NE(background, nullptr);
    // A frame is drawn before the background is measured, here and after each change of view
    // below.
    static_cast<felt::HeadlessView*>(view())->capture();
    EXPECT_EQ(background->getPosition(), Vec2(320, 480)) << "a view of the table's shape: as on the phone";
    EXPECT_EQ(background->getScale(), 1.0f);

    director->setResolutionPolicy(felt::ResolutionPolicy::SHOW_ALL);
    // A wide, a square and a tall window, so that the spare room does not fall on the same sides
    // each time.
    for (const felt::Size frame : {felt::Size(1600, 900), felt::Size(1000, 1000), felt::Size(600, 1200)}) {
        SCOPED_TRACE(std::to_string(int(frame.width)) + "x" + std::to_string(int(frame.height)));
        director->setView(std::make_unique<felt::HeadlessView>(int(frame.width), int(frame.height)));
        // The policy is set again because the view it was set for has just been replaced.
        director->setResolutionPolicy(felt::ResolutionPolicy::SHOW_ALL);
        static_cast<felt::HeadlessView*>(view())->capture();
        const felt::Rect covered = background->getBoundingBox();
        // From here to the end of the round this name hides the fixture's view(), so calls on the
        // view have to come before it.
        const felt::Rect view = director->getViewRect();
        // The background may reach past the view but not fall short of it; the 0.01 allows for
        // rounding in the scaled box.
        EXPECT_LE(covered.getMinX(), view.getMinX() + 0.01f);
        EXPECT_LE(covered.getMinY(), view.getMinY() + 0.01f);
        EXPECT_GE(covered.getMaxX(), view.getMaxX() - 0.01f);
        EXPECT_GE(covered.getMaxY(), view.getMaxY() - 0.01f);
        // The cards stay where they lie on the table.
        EXPECT_EQ(centre(0, 0).x, 320);
    }
}

TEST_F(DesktopHabitsTest, TheMarginsShowTheFeltAndDarkenUnderADialog) {
    // The wide view is in place before start(), so the scene is built for a window with margins.
    director->setView(std::make_unique<felt::HeadlessView>(1600, 900));
    director->setResolutionPolicy(felt::ResolutionPolicy::SHOW_ALL);
    start(packDeal());
    // The window as the desktop shows it: the director's projection (the design area centred).
    auto lightAt = [this](int x, int y) {
        auto device = felt::SdlRenderDevice::createOffscreen(1600, 900);
        // The drawing goes to a device of the window's size, made for this one reading. The view's
        // own device has to be made current again before the lambda returns, since this one is
        // destroyed there.
        felt::RenderDevice::setCurrent(device.get());
        // Opaque black underneath means that a pixel nothing is drawn on reads as 0, which tells
        // an empty margin from a felt one.
        device->clear({0, 0, 0, 255});
        felt::Renderer renderer;
        renderer.begin(*device, director->getProjection());
        director->getRunningScene()->visit(renderer, director->getProjection(), 255);
        renderer.end();
        felt::Image image;
        EXPECT_TRUE(device->readPixels(image));
        felt::RenderDevice::setCurrent(view()->getRenderDevice());
        // Four bytes a pixel, row after row: for (100, 450) in a 1600 wide image that is 4 * (450
        // * 1600 + 100) = 2880400. The sum of the first three bytes runs from 0 to 765; the fourth
        // is left out.
        const std::uint8_t* p = &image.pixels[4 * (std::size_t(y) * image.width + x)];
        return int(p[0]) + p[1] + p[2];
    };
    // Far to the left at half height, outside the centred table. This reading of the bare margin
    // is the measure for the veils below.
    const int margin = lightAt(100, 450);
    EXPECT_GT(margin, 120) << "the felt, not black";
    press(KeyCode::F1);
    frames(20);
    const int veiled = lightAt(100, 450);
    EXPECT_LT(veiled, margin * 3 / 4) << "the dialog's veil covers the margin too";
    // Darker but not black: the felt still shows through this veil, unlike under the settings
    // page.
    EXPECT_GT(veiled, 0);
    press(KeyCode::ESCAPE);
    press(KeyCode::S);
    frames(20);
    EXPECT_LT(lightAt(100, 450), 10) << "the opaque settings page: black margins";
    press(KeyCode::ESCAPE);
    // The settings page has to be gone before the last reading, or its black margin would pass the
    // check without the new veil.
    frames(20);
    // The clear display's veil (a veil of the design area that covers the view) as well.
    VeilLayer* veil = VeilLayer::create(felt::Color4B(0, 0, 0, 150), director->getWinSize());
    veil->setCoversView(true);
    game->addChild(veil, MainScene::MESSAGE_Z);
    // Black at alpha 150 lets 105/255 of the light through, about 41 percent: a margin of 200
    // would fall to about 82, well under the limit of 150. No frames are needed first, as
    // lightAt() draws the scene itself.
    EXPECT_LT(lightAt(100, 450), margin * 3 / 4);
}

}  // namespace
