// The settings and theme dialogs reaching the table: each dialog is opened with the scene's menu
// button, its controls are tapped at their points on the screen, it is closed with its button or the
// back key, and then the table, the store and a scene built afresh from the store are checked. The
// host's answers (colour picker, gallery) take the queued path of the native callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/HostCallbacks.h"
#include "app/NativeController.h"
#include "cards/ParticleUtil.h"
#include "felt/backend/ImageFile.h"
#include "felt/event/KeyCode.h"
#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "felt/render/Image.h"
#include "felt/render/Texture.h"
#include "felt/render/TextureCache.h"
#include "felt/scene/Label.h"
#include "felt/scene/ParticleSystem.h"
#include "felt/ui/CheckBox.h"
#include "felt/ui/ListView.h"
#include "felt/ui/Slider.h"
#include "game/scene/SceneFixture.h"
#include "store/RankingUtil.h"
#include "ui/CreatePhotoCard.h"
#include "ui/MsgDlg.h"
#include "ui/SaveErrorPopup.h"
#include "ui/SettingLayer.h"
#include "ui/StatisticsLayer.h"
#include "ui/ThemeLayer.h"

namespace {

using Item = ThemeLayer::ItemSprite;
using felt::Color3B;
using felt::Color4B;
using felt::Vec2;

// The size test comes first because the subtraction would wrap around for a text shorter than the
// ending. With "x/card_back.png" and "card_back.png" the comparison starts at 15 - 13 = 2.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Gives an empty string for a null sprite or one without a texture, so a check on the path fails
// instead of crashing.
std::string texturePath(const felt::Sprite* sprite) {
    return sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : std::string();
}

// Adds to the scene fixture what the dialog tests share: opening and closing dialogs by touch,
// working controls inside a scrolling list, waiting for the composer, and reading back textures
// and pixels. Dialogs and the composer are looked up in the scene on each call, so a closed one
// shows up as null rather than as a stale pointer.
class ThemesTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // With no host set the calls are still logged, and the tests read from that log which
        // picker was asked for.
        platform::NativeController::setHost(nullptr);
        platform::NativeController::clearCallLog();
        felt::Application::setLanguageOverride(felt::Language::ENGLISH);
        RankingUtil::getInstance()->loadData();  // the fresh directory's (empty) best times
    }
    void TearDown() override {
        // The scene goes first; after it the language, call log, best times and particle path are
        // reset, since they are shared by the whole process and would reach the next test.
        SceneFixture::TearDown();
        felt::Application::setLanguageOverride(std::nullopt);
        platform::NativeController::clearCallLog();
        RankingUtil::getInstance()->loadData();
        ParticleUtil::setPath("");
    }

    felt::KeyValueStore& store() { return felt::KeyValueStore::shared(); }

    // The menu bar's buttons from left to right: Settings, Themes, Undo, Hint, New.
    MenuIconText* menuButton(int index) const {
        const std::vector<MenuIconText*> buttons = menuButtons();
        EXPECT_EQ(buttons.size(), 5u);
        // EXPECT_EQ does not stop the function, so at() is used: a short bar throws here instead
        // of reading past the end.
        return buttons.at(static_cast<std::size_t>(index));
    }

    // Opens the dialog as a player does, through the menu bar, and checks that it lies on the
    // dialog layer and has faded in completely. Returns null after a recorded failure, which
    // callers may test for.
    SettingLayer* openSettings() {
        tap(centreOf(menuButton(0)));
        frames(10);  // the fade-in
        auto* layer = dynamic_cast<SettingLayer*>(game->getChildByTag(MainScene::SETTING_LAYER_TAG));
        EXPECT_NE(layer, nullptr);
        if (layer) {
            EXPECT_EQ(layer->getLocalZOrder(), MainScene::DIALOG_Z);
            EXPECT_EQ(layer->getOpacity(), 255);
        }
        return layer;
    }
    // Null while no theme dialog is open, so this doubles as the test for whether it has closed.
    ThemeLayer* themes() const {
        return dynamic_cast<ThemeLayer*>(game->getChildByTag(MainScene::THEME_LAYER_TAG));
    }
    ThemeLayer* openThemes() {
        tap(centreOf(menuButton(1)));
        frames(10);
        EXPECT_NE(themes(), nullptr);
        return themes();
    }
    // Closes with the dialog's own button, which is what applies the choices to the table. The
    // dialog must be gone right after the tap; idle() then lets the table come to rest. An ASSERT
    // here leaves this helper, not the calling test.
    void closeThemes() {
        // The composer's panel lies over the dialog's bar until it has gone.
        for (int i = 0; i < 240 && composer(); ++i) frames(1);
        auto* close = findTagged<felt::ui::Button>(themes(), ThemeLayer::CLOSE_TAG);
        ASSERT_NE(close, nullptr);
        tap(centreOf(close));
        ASSERT_EQ(themes(), nullptr);
        idle();
    }
    // Sends the whole key stroke, press and release, then runs a frame so that the scene can react
    // before the caller looks.
    void backKey() {
        view()->keyPressed(felt::KeyCode::BACK);
        view()->keyReleased(felt::KeyCode::BACK);
        frames(1);
    }

    // Finds the control with `tag` in `list`, scrolls it into view and taps it where it shows.
    template <class T>
    T* tapInList(felt::ui::ListView* list, int tag) {
        T* control = findTagged<T>(list, tag);
        EXPECT_NE(control, nullptr) << "no control " << tag;
        if (!control) return nullptr;
        // Scrolling has to come before centreOf(): the point is taken from where the control lies
        // now, and one outside the list's window could not be tapped.
        reveal(list, control);
        tap(centreOf(control));
        frames(30);  // press, glide and release animations end
        return control;
    }
    // Needs an open theme dialog, since themes() is used without a null check.
    void tapItem(int tag) { tapInList<Item>(themes()->getList(), tag); }
    // Drags the slider's thumb to `fraction` of its track.
    void dragSlider(felt::ui::ListView* list, int tag, float fraction) {
        auto* slider = findTagged<felt::ui::Slider>(list, tag);
        ASSERT_NE(slider, nullptr);
        reveal(list, slider);
        // Both ends are worked out in the slider's own coordinates and then turned into screen
        // points, after the scrolling has moved it. A fraction of 0.25 ends a quarter of the way
        // along the track, at half its height.
        const Vec2 from = slider->convertToWorldSpace(slider->getThumbPosition());
        const Vec2 to = slider->convertToWorldSpace(
            {slider->getContentSize().width * fraction, slider->getContentSize().height / 2});
        drag(from, to);
        frames(30);
    }

    // Runs frames until `done` holds; the composer writes its file on a worker thread.
    void waitFor(const std::function<bool()>& done, const char* what) {
        // The limit is in real time because the worker thread does not run on the scene's frames.
        // The short sleep gives that thread a chance to work, and frames go on running so that the
        // scene can take in its result.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done()) << what;
    }
    // Searches by type among the scene's children; null before a composer opens and after it has
    // closed.
    CreatePhotoCard* composer() const {
        for (felt::Node* child : game->getChildren())
            if (auto* found = dynamic_cast<CreatePhotoCard*>(child)) return found;
        return nullptr;
    }
    void waitForComposer() {
        // Both halves are needed: the composer must still be there, and its save must have been
        // answered. A composer that closed early would run into the time limit.
        waitFor([this] { return composer() && !composer()->isSavePending(); }, "the composer reports");
        frames(30);  // the marks glide
    }

    std::string writePng(const std::string& path, int width, int height, Color4B colour) {
        // The "host" folder the tests write to does not exist in a fresh data directory, so it is
        // made first; an existing one is left as it is.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(felt::saveImagePng(felt::Image(width, height, colour), path));
        return path;
    }

    // A new launch on the same data directory: nothing cached survives but the files.
    void restart() {
        // Dropping the textures forces the images to be read from their files again, and the stale
        // particle path has to be replaced by the start. Other static values, such as the volume,
        // are kept, so a test that wants proof of loading must change them itself.
        felt::TextureCache::shared().removeAllTextures();
        ParticleUtil::setPath("(stale)");
        start(scenetest::packDeal());
    }

    // Every card sprite on the table: the pyramid and the shown waste cards.
    std::vector<CardSprite*> tableCards() const {
        std::vector<CardSprite*> sprites;
        // Places whose card has been removed give null and are skipped, as are waste cards not
        // shown. A full pyramid with two waste cards gives 28 + 2 = 30.
        for (const auto& row : game->getPyramid()->getRows())
            for (int x = 0; x < row.size(); ++x)
                if (CardSprite* sprite = row.getSprite(x)) sprites.push_back(sprite);
        for (CardSprite* sprite : {game->getDeck()->getCard1(), game->getDeck()->getCard2()})
            if (sprite) sprites.push_back(sprite);
        return sprites;
    }
    void drawTwo() {
        for (int i = 0; i < 2; ++i) {
            tapDraw();
            // The first card must have landed before the second is drawn.
            idle();
        }
        ASSERT_EQ(shownWasteCards(), 2);
    }

    // The screen's pixel at a design point (origin bottom left).
    Color4B pixel(Vec2 point) {
        const felt::Image image = static_cast<felt::HeadlessView*>(view())->capture();
        // Image rows count from the top and design points from the bottom, so y is turned over:
        // 340 in a picture 960 high is row 619.
        return image.pixelAt(static_cast<int>(point.x), image.height - 1 - static_cast<int>(point.y));
    }
    // A point of the background that no card, bar or button covers.
    static constexpr Vec2 kFeltPoint{600, 340};
};

// --- settings ------------------------------------------------------------------------------------

TEST_F(ThemesTest, SettingsReachTheTableWhenTheDialogCloses) {
    // Close and the back key must apply the same changes, so one script runs for both.
    struct Case {
        const char* name;
        bool closeWithBackKey;
    };
    for (const Case& c : {Case{"Close", false}, Case{"back key", true}}) {
        SCOPED_TRACE(c.name);
        // The first round leaves its choices in the store. Without this the second round would
        // start from them, and the same taps would switch the settings the other way.
        store().remove("timeKey");
        store().remove("soundKey");
        store().remove("flipKey");
        store().remove("speedKey");
        start(scenetest::packDeal());
        // Sound starts off, so the single tap on its box below has to turn it on.
        CardSprite::sbPlaySE = false;
        tapDraw();  // the clock runs from the first draw
        idle();
        ASSERT_TRUE(game->isTimerRunning());
        ASSERT_TRUE(game->getChildByTag(MainScene::TOP_BAR_TAG)->isVisible());

        SettingLayer* layer = openSettings();
        ASSERT_NE(layer, nullptr);
        felt::ui::ListView* list = layer->getList();
        // One tap on each box: the clock goes from shown to hidden, sound from off to on, the card
        // flip from on to off.
        for (int tag : {SettingLayer::DISP_TIME, SettingLayer::SOUND, SettingLayer::CARD_FLIP})
            tapInList<felt::ui::CheckBox>(list, tag);
        dragSlider(list, SettingLayer::SPEED, 1.0f);
        dragSlider(list, SettingLayer::VOLUME, 0.25f);
        EXPECT_NEAR(CardSprite::sVolume, 0.25f, 0.01f) << "the volume applies while the slider moves";
        // The drag ends only near 0.25, so the value really reached is kept for the exact
        // comparison after the restart.
        const float volume = CardSprite::sVolume;
        EXPECT_FALSE(CardSprite::sbPlaySE) << "nothing reaches the table before the dialog closes";
        EXPECT_TRUE(game->getDeck()->isCardFlip());
        // 0.07 s is the duration from before the drag; the right end of the track gives 0.3 s once
        // the dialog has closed.
        EXPECT_FLOAT_EQ(game->getMoveSpeed(), 0.07f);

        const float before = game->getTime();
        if (c.closeWithBackKey) {
            backKey();
        } else {
            tap(centreOf(findTagged<felt::ui::Button>(layer, SettingLayer::CLOSE_TAG)));
        }
        EXPECT_EQ(game->getChildByTag(MainScene::SETTING_LAYER_TAG), nullptr);
        // The back key must be used up by the dialog and not go on to end the app.
        EXPECT_FALSE(director->isEnding());
        EXPECT_TRUE(CardSprite::sbPlaySE);
        EXPECT_FALSE(game->getDeck()->isCardFlip());
        EXPECT_FLOAT_EQ(game->getMoveSpeed(), 0.3f);
        EXPECT_FALSE(game->getChildByTag(MainScene::TOP_BAR_TAG)->isVisible());
        tapPause();  // where the hidden pause button was: nothing there to tap
        frames(120);
        // 120 frames are about two seconds, so 1.5 leaves a margin. A hidden pause button that
        // still took the tap would have stopped the clock and failed this.
        EXPECT_GT(game->getTime(), before + 1.5f) << "the hidden clock goes on counting";
        EXPECT_EQ(game->getTimeLabel()->getString(), RankingUtil::getTimeStr(game->getTime()));

        // Without the flip a drawn card lies face up at once; it takes the new duration to travel.
        tapDraw();
        ASSERT_NE(game->getDeck()->getCard1(), nullptr);
        // Looked at before idle(), while the card is still on its way.
        EXPECT_EQ(game->getDeck()->getCard1()->getCard()->status, Card::OPENED);
        // 12 frames are about 0.2 s, longer than the old duration and shorter than the new one, so
        // a card still moving proves which one is in use.
        frames(12);
        EXPECT_TRUE(game->isMoveAnimating()) << "0.3 s, not 0.07 s";
        idle();

        // Switched on again, the clock shows the current time at once.
        layer = openSettings();
        tapInList<felt::ui::CheckBox>(layer->getList(), SettingLayer::DISP_TIME);
        tap(centreOf(findTagged<felt::ui::Button>(layer, SettingLayer::CLOSE_TAG)));
        EXPECT_TRUE(game->getChildByTag(MainScene::TOP_BAR_TAG)->isVisible());
        EXPECT_EQ(game->getTimeLabel()->getString(), RankingUtil::getTimeStr(game->getTime()));

        restart();
        // True because the clock was switched on again just above; sound, flip and speed keep what
        // the first dialog set.
        EXPECT_TRUE(game->isDispTime());
        EXPECT_TRUE(CardSprite::sbPlaySE);
        EXPECT_FALSE(game->isCardFlip());
        EXPECT_FALSE(game->getDeck()->isCardFlip());
        EXPECT_FLOAT_EQ(game->getMoveSpeed(), 0.3f);
        // The volume is static and survives restart(), so it is first set to another value: a
        // match afterwards can come only from the store.
        CardSprite::sVolume = 1;
        restart();
        EXPECT_FLOAT_EQ(CardSprite::sVolume, volume);
    }
    // Sound is static too and is switched off again for the tests that follow.
    CardSprite::sbPlaySE = false;
}

// The hidden state must come back in two places after a restart: the top bar stays invisible, and
// the box in a newly opened dialog is not ticked.
TEST_F(ThemesTest, AHiddenClockStaysHiddenAfterARestart) {
    start(scenetest::packDeal());
    SettingLayer* layer = openSettings();
    tapInList<felt::ui::CheckBox>(layer->getList(), SettingLayer::DISP_TIME);
    backKey();
    restart();
    EXPECT_FALSE(game->getChildByTag(MainScene::TOP_BAR_TAG)->isVisible());
    layer = openSettings();
    EXPECT_FALSE(findTagged<felt::ui::CheckBox>(layer->getList(), SettingLayer::DISP_TIME)->isSelected());
}

// --- theme dialog: faces, size, backs --------------------------------------------------------------

TEST_F(ThemesTest, FaceStyleSwapsOnEveryFaceUpCard) {
    start(scenetest::packDeal());
    drawTwo();
    // Each style differs from the one before, so every round has to change the textures. The list
    // ends with 0 to show that the first style can be chosen again.
    for (int type : {2, 3, 1, 0}) {
        SCOPED_TRACE(type);
        openThemes();
        tapItem(ThemeLayer::FACE_BASE_TAG + type);
        closeThemes();
        // File numbers start at one: type 2 is Card03.png.
        const std::string atlas = "cards/Card0" + std::to_string(type + 1) + ".png";
        const auto cards = tableCards();
        // Guards the loop below: with fewer cards it could pass without having looked at the whole
        // table.
        ASSERT_EQ(cards.size(), 30u);
        for (CardSprite* card : cards)
            EXPECT_TRUE(endsWith(texturePath(card), atlas)) << scenetest::faceName(*card->getCard());
    }
    openThemes();
    // Leaves a style other than the first in the store, so the restart cannot pass on a default.
    tapItem(ThemeLayer::FACE_BASE_TAG + 2);
    closeThemes();
    restart();
    EXPECT_TRUE(endsWith(texturePath(at(0, 0)), "cards/Card03.png"));
    openThemes();
    // The mark must stand at the height of the third style, in a dialog that was built from the
    // store.
    EXPECT_FLOAT_EQ(themes()->getCardFaceSelected()->getPositionY(), getHeight(2));
}

TEST_F(ThemesTest, CardSizeReachesEveryCardThePileAndTheSlots) {
    start(scenetest::packDeal());
    drawTwo();
    ThemeLayer* layer = openThemes();
    // The two directions get different values, 0.7 at the left end and about 0.85 in the middle,
    // so swapping them would show.
    dragSlider(layer->getList(), ThemeLayer::SCALE_X, 0.0f);
    dragSlider(layer->getList(), ThemeLayer::SCALE_Y, 0.5f);
    // The drag lands only near the middle, so the table is later compared with the stored value
    // and not with 0.85.
    const float scaleY = store().getFloat("card_s_y_Key", 0);
    EXPECT_NEAR(scaleY, 0.85f, 0.01f);
    // 0.97 is the scale from before the drag. The sliders write to the store at once, but the
    // sprites are left alone until the dialog closes.
    EXPECT_FLOAT_EQ(at(0, 0)->getScaleX(), 0.97f) << "the table waits for the dialog to close";
    closeThemes();

    const std::vector<CardSprite*> cards = tableCards();
    // Cards and pile sprites go into one list of their common base, 30 + 3 = 33, so that one loop
    // checks them.
    std::vector<felt::Sprite*> sprites(cards.begin(), cards.end());
    for (felt::Sprite* other : {game->getStackCards(), game->getStackCardBack1(), game->getStackCardBack2()})
        sprites.push_back(other);
    ASSERT_EQ(sprites.size(), 33u);
    for (felt::Sprite* sprite : sprites) {
        EXPECT_FLOAT_EQ(sprite->getScaleX(), 0.7f);
        EXPECT_FLOAT_EQ(sprite->getScaleY(), scaleY);
    }
    tapDraw();  // a card made after the change has the new size too
    EXPECT_FLOAT_EQ(game->getDeck()->getCard1()->getScaleX(), 0.7f);
    idle();

    restart();
    // The cast gives the list a single element type; without it the mix of card and plain sprites
    // would not compile.
    for (felt::Sprite* sprite : {static_cast<felt::Sprite*>(at(3, 6)), game->getStackCards(),
                                 game->getStackCardBack1(), game->getStackCardBack2()}) {
        EXPECT_FLOAT_EQ(sprite->getScaleX(), 0.7f);
        EXPECT_FLOAT_EQ(sprite->getScaleY(), scaleY);
    }
}

TEST_F(ThemesTest, PresetCardBacksReachThePileAndEveryFaceDownCard) {
    start(scenetest::packDeal());
    const char* files[] = {"card_back.png", "card_back_green.png", "card_back_red.png"};
    // Kind 0 is chosen in between to show the way back to the default, and the last choice is 2 so
    // that the restart has something other than the default to load.
    for (int type : {1, 2, 0, 2}) {
        SCOPED_TRACE(type);
        openThemes();
        tapItem(ThemeLayer::CARD_BASE_TAG + type);
        // The kind is stored at the tap, while the pile changes after closeThemes().
        EXPECT_EQ(store().getInt("cardBgTypeKey", -1), type);
        closeThemes();
        EXPECT_TRUE(endsWith(texturePath(game->getStackCards()), files[type]));
        EXPECT_EQ(game->getStackCards()->getContentSize(), felt::Size(90, 128));
        // A drawn card lies face down until it has turned over.
        tapDraw();
        ASSERT_NE(game->getDeck()->getCard1(), nullptr);
        // This has to come before idle(): once the card has turned over, its texture is the face
        // and no longer the back.
        EXPECT_TRUE(endsWith(texturePath(game->getDeck()->getCard1()), files[type]));
        idle();
    }
    restart();
    EXPECT_TRUE(endsWith(texturePath(game->getStackCards()), "card_back_red.png"));
}

TEST_F(ThemesTest, AColourCardBackIsComposedChosenAndShown) {
    start(scenetest::packDeal());
    ThemeLayer* layer = openThemes();
    tapItem(ThemeLayer::CARD_BASE_TAG + 5);  // the colour button asks the host
    // Stops the test on an empty log, where back() would be undefined.
    ASSERT_FALSE(platform::NativeController::getCallLog().empty());
    EXPECT_EQ(platform::NativeController::getCallLog().back().name, "showColorPicker");

    // The first argument tells what the colour is for: true for the card back, false for the
    // background. The answer is queued, so a frame has to run before the composer exists.
    platform::HostCallbacks::selectedColor(true, 200, 30, 300);  // 300: the host's short, low byte 44
    frames(1);
    ASSERT_NE(composer(), nullptr);
    EXPECT_EQ(composer()->getLocalZOrder(), MainScene::DIALOG_Z);
    const auto& children = game->getChildren();
    // Composer and dialog share one z order, and among equals the later child is drawn on top, so
    // the position in the list is what counts.
    EXPECT_GT(std::find(children.begin(), children.end(), composer()),
              std::find(children.begin(), children.end(), layer))
        << "drawn over the dialog";
    waitForComposer();
    const std::string path = dir.file(SAVE_COLOR_FILE_NAME);
    EXPECT_EQ(store().getString("c_c_p_key", ""), path);
    // A composed colour is chosen at once as kind 3, without a further tap; a photo back has to be
    // tapped first.
    EXPECT_EQ(store().getInt("cardBgTypeKey", -1), 3);
    EXPECT_TRUE(layer->getColorCardItem()->selectable);
    // The mark glides to its place, hence the tolerance.
    EXPECT_NEAR(layer->getCardSelected()->getPositionX(), layer->getCardItemPositions()[3], 0.5);

    const auto image = felt::loadImageFile(path);
    ASSERT_TRUE(image);
    // The card's picture starts at x = 55 and is 90 wide, which makes 145. Its middle is therefore
    // 55 + 45 = 100 across and 128 / 2 = 64 down, and x = 20 lies in the clear margin.
    EXPECT_EQ(image->width, 145);
    EXPECT_EQ(image->height, 164);
    EXPECT_EQ(image->pixelAt(100, 64), Color4B(200, 30, 44, 255)) << "the card's middle";
    EXPECT_EQ(image->pixelAt(20, 64).a, 0) << "left of the card";

    // 200 frames are a little over those three seconds.
    frames(200);  // the composer closes itself after 3.0 s
    EXPECT_EQ(composer(), nullptr);
    EXPECT_TRUE(endsWith(texturePath(game->getStackCards()), "card_back.png")) << "until the dialog closes";
    closeThemes();
    EXPECT_EQ(texturePath(game->getStackCards()), path);
    // Cuts the margin off, so that only the 90 by 128 card is shown from the wider image.
    EXPECT_EQ(game->getStackCards()->getTextureRect(), felt::Rect(55, 0, 90, 128));
    EXPECT_EQ(pixel(game->getStackCards()->getPosition()), Color4B(200, 30, 44, 255));

    // A second colour replaces the first on the table at once (the cached image is reloaded).
    openThemes();
    platform::HostCallbacks::selectedColor(true, 10, 200, 90);
    frames(1);
    waitForComposer();
    // Read before the dialog closes. The path is the same as for the first colour, so comparing
    // paths could not tell a stale image from the new one; the pixel can.
    EXPECT_EQ(game->getStackCards()->getTexture()->getImage().pixelAt(100, 64), Color4B(10, 200, 90, 255));
    closeThemes();
    EXPECT_EQ(pixel(game->getStackCards()->getPosition()), Color4B(10, 200, 90, 255));

    restart();
    EXPECT_EQ(texturePath(game->getStackCards()), path);
    EXPECT_EQ(pixel(game->getStackCards()->getPosition()), Color4B(10, 200, 90, 255));

    // Back to a preset: the whole image again, not the made back's card rectangle.
    openThemes();
    tapItem(ThemeLayer::CARD_BASE_TAG + 1);
    closeThemes();
    EXPECT_TRUE(endsWith(texturePath(game->getStackCards()), "card_back_green.png"));
    // With the old rectangle kept, the preset would be cut from x = 55 on.
    EXPECT_EQ(game->getStackCards()->getTextureRect(), felt::Rect(0, 0, 90, 128));
}

TEST_F(ThemesTest, APhotoCardBackIsComposedAndShownOnceChosen) {
    start(scenetest::packDeal());
    const std::string photo = writePng(dir.file("host/card_photo.png"), 90, 128, {20, 40, 220, 255});
    // The test plays the host's part: the photo's path goes into the store first, then the answer
    // says that the pick has ended.
    store().setString("card_img_key", photo);
    ThemeLayer* layer = openThemes();
    // Item 6 is the button that asks for a photo, while item 4, tapped further down, is the back
    // made from it.
    tapItem(ThemeLayer::CARD_BASE_TAG + 6);
    EXPECT_EQ(platform::NativeController::getCallLog().back().name, "pickGallery");
    platform::HostCallbacks::pickGalleryEnd(true);
    frames(1);
    waitForComposer();
    const std::string path = dir.file(SAVE_PHOTO_FILE_NAME);
    EXPECT_EQ(store().getString("p_card_img_key", ""), path);
    EXPECT_TRUE(layer->getPhotoCardItem()->selectable);
    EXPECT_EQ(store().getInt("cardBgTypeKey", 0), 0) << "made, but not chosen yet";
    // The mark has to stay on the first preset, in step with the stored kind.
    EXPECT_NEAR(layer->getCardSelected()->getPositionX(), layer->getCardItemPositions()[0], 0.5);

    tapItem(ThemeLayer::CARD_BASE_TAG + 4);
    EXPECT_EQ(store().getInt("cardBgTypeKey", -1), 4);
    closeThemes();
    EXPECT_EQ(texturePath(game->getStackCards()), path);
    EXPECT_EQ(game->getStackCards()->getTextureRect(), felt::Rect(55, 0, 90, 128));
    EXPECT_EQ(pixel(game->getStackCards()->getPosition()), Color4B(20, 40, 220, 255));

    // The kind, the path and the mark must come back from the store alone.
    restart();
    EXPECT_EQ(texturePath(game->getStackCards()), path);
    openThemes();
    EXPECT_NEAR(themes()->getCardSelected()->getPositionX(), themes()->getCardItemPositions()[4], 0.5);
}

TEST_F(ThemesTest, AFailedCardBackSaveFallsBackToTheFirstPreset) {
    // Puts one of the colour keys into the store beforehand, so that its removal after the failure
    // can be seen.
    store().setInt("c_c_r_key", 1);
    start(scenetest::packDeal());
    openThemes();
    // Starts from the third preset: a fall back to kind 0 is then a real change and not the state
    // from before.
    tapItem(ThemeLayer::CARD_BASE_TAG + 2);
    // A directory where the image should go: the write fails, for root too.
    std::filesystem::create_directories(dir.file(SAVE_COLOR_FILE_NAME));
    platform::HostCallbacks::selectedColor(true, 200, 30, 40);
    frames(1);
    waitForComposer();
    EXPECT_EQ(composer()->getLabel()->getString(), "Failed to save the image.");
    // Path and colour parts go together, so no later start finds a colour without an image.
    for (const char* key : {"c_c_p_key", "c_c_r_key", "c_c_g_key", "c_c_b_key"}) EXPECT_FALSE(store().hasKey(key)) << key;
    EXPECT_EQ(store().getInt("cardBgTypeKey", -1), 0);
    EXPECT_FALSE(themes()->getColorCardItem()->selectable);
    EXPECT_NEAR(themes()->getCardSelected()->getPositionX(), themes()->getCardItemPositions()[0], 0.5);
    closeThemes();
    EXPECT_TRUE(endsWith(texturePath(game->getStackCards()), "card_back.png"));
    // A rectangle left set would cut into the preset's picture.
    EXPECT_FALSE(CardSprite::sbHasBgRect);
}

// The save runs on after its composer has gone, so its result must not depend on that object. The
// first half closes the composer by a tap with the dialog still open; the second replaces the
// whole scene.
TEST_F(ThemesTest, AComposerClosedOrOrphanedWhileSavingDoesNoHarm) {
    start(scenetest::packDeal());
    openThemes();
    platform::HostCallbacks::selectedColor(true, 200, 30, 40);
    frames(1);
    ASSERT_NE(composer(), nullptr);
    // The case is worth testing only while the save is unanswered, so the test stops here if it is
    // not.
    ASSERT_TRUE(composer()->isSavePending());
    tap({320, 40});  // on the composer's panel: it closes at once
    EXPECT_EQ(composer(), nullptr);
    ASSERT_NE(themes(), nullptr) << "the tap went to the composer only";
    // waitForComposer() would not do here, as the composer is gone; the key in the store is the
    // sign that the save has ended.
    waitFor([this] { return store().hasKey("c_c_p_key"); }, "the result is still recorded");
    EXPECT_EQ(store().getInt("cardBgTypeKey", -1), 3) << "and reported to the open theme dialog";
    closeThemes();
    EXPECT_EQ(texturePath(game->getStackCards()), dir.file(SAVE_COLOR_FILE_NAME));

    // A new game while the save is pending: the old scene goes, the answer finds no dialog.
    openThemes();
    platform::HostCallbacks::selectedColor(true, 5, 6, 7);
    frames(1);
    ASSERT_NE(composer(), nullptr);
    game->startNewGame();
    frames(1);
    running();
    // No dialog is left to show the result, so the file itself is watched. It already exists from
    // the first colour, which is why its pixel is compared; a load that fails counts as not ready
    // yet.
    waitFor([this] {
        const auto image = felt::loadImageFile(dir.file(SAVE_COLOR_FILE_NAME));
        return image && image->pixelAt(100, 64) == Color4B(5, 6, 7, 255);
    }, "the orphaned save ends");
    // Gives a late answer time to arrive in the new scene, which must get through it without a
    // composer turning up.
    frames(240);
    idle();
    EXPECT_EQ(composer(), nullptr);
}

// --- theme dialog: backgrounds and effects ---------------------------------------------------------

TEST_F(ThemesTest, EveryBackgroundKindReachesTheTable) {
    start(scenetest::packDeal());
    // Looked up on each call, so it also works for the scene that restart() builds.
    auto background = [this] { return dynamic_cast<felt::Sprite*>(game->getChildByTag(MainScene::BACKGROUND_TAG)); };
    const char* presets[] = {"background.png", "background_desrt.png", "background_wood.png"};
    // The kind now on the table. Kind 0 is what a fresh store gives, and each round moves this on
    // so the next one knows which picture must still be there while its dialog is open.
    int shown = 0;
    for (int type : {1, 0, 2}) {
        SCOPED_TRACE(type);
        openThemes();
        tapItem(ThemeLayer::BG_BASE_TAG + type);
        EXPECT_TRUE(endsWith(texturePath(background()), presets[shown])) << "unchanged while open";
        closeThemes();
        EXPECT_TRUE(endsWith(texturePath(background()), presets[type]));
        EXPECT_EQ(background()->getColor(), Color3B::white());
        shown = type;
    }
    restart();
    EXPECT_TRUE(endsWith(texturePath(background()), "background_wood.png"));

    // Kind 3: a flat colour from the colour picker.
    ThemeLayer* layer = openThemes();
    // Items 0 to 4 are the kinds themselves; 5 asks for a colour and 6 for a photo.
    tapItem(ThemeLayer::BG_BASE_TAG + 5);
    EXPECT_EQ(platform::NativeController::getCallLog().back().name, "showColorPicker");
    platform::HostCallbacks::selectedColor(false, 30, 60, 90);
    frames(30);
    EXPECT_EQ(layer->getColorSprite()->getColor(), Color3B(30, 60, 90));
    EXPECT_EQ(store().getInt("bgTypeKey", -1), 3);
    EXPECT_NEAR(layer->getSelected()->getPositionX(), layer->getBgItemPositions()[3], 0.5);
    EXPECT_NE(background()->getTexture(), nullptr) << "the table changes when the dialog closes";
    closeThemes();
    // A flat colour has no texture to take its size from, so the sprite must keep the full 640 by
    // 960 and show its own colour.
    EXPECT_EQ(background()->getTexture(), nullptr);
    EXPECT_EQ(background()->getContentSize(), felt::Size(640, 960));
    EXPECT_EQ(pixel(kFeltPoint), Color4B(30, 60, 90, 255));
    // True reads the card back's colour, which must stay black after a background colour was
    // picked.
    EXPECT_EQ(Settings::getBgColor(true), Color3B(0, 0, 0)) << "the card-back colour is another key";

    // Another colour with the kind unchanged is still redrawn.
    openThemes();
    platform::HostCallbacks::selectedColor(false, 90, 60, 30);
    frames(1);
    closeThemes();
    // The kind stays 3 here, so a check for a changed kind alone would miss the new colour.
    EXPECT_EQ(pixel(kFeltPoint), Color4B(90, 60, 30, 255));
    restart();
    EXPECT_EQ(pixel(kFeltPoint), Color4B(90, 60, 30, 255));

    // Kind 4: a photo from the gallery; its small copy is moved into the data directory.
    const std::string full = writePng(dir.file("host/back.png"), 640, 960, {200, 100, 0, 255});
    const std::string small = writePng(dir.file("host/back_s.png"), 90, 135, {200, 100, 0, 255});
    store().setString("back_img_key", full);
    store().setString("back_s_img_key", small);
    layer = openThemes();
    tapItem(ThemeLayer::BG_BASE_TAG + 6);
    EXPECT_EQ(platform::NativeController::getCallLog().back().name, "pickGallery");
    platform::HostCallbacks::pickGalleryEnd(false);
    frames(1);
    const std::string thumbnail = dir.file("back_thum.png");
    EXPECT_EQ(store().getString("p_back_s_img_key", ""), thumbnail);
    EXPECT_TRUE(std::filesystem::exists(thumbnail));
    EXPECT_FALSE(std::filesystem::exists(small)) << "moved, not copied";
    EXPECT_TRUE(layer->getBgItem()->selectable);
    // Both sides go through the cache's form of the path, so that the comparison does not depend
    // on how it is written.
    EXPECT_EQ(texturePath(layer->getBgItem()), felt::TextureCache::resolvePath(thumbnail));
    tapItem(ThemeLayer::BG_BASE_TAG + 4);
    EXPECT_EQ(store().getInt("bgTypeKey", -1), 4);
    closeThemes();
    EXPECT_EQ(pixel(kFeltPoint), Color4B(200, 100, 0, 255));
    // The colour from kind 3 must be reset, because a sprite's colour tints its texture and would
    // darken the photo.
    EXPECT_EQ(background()->getColor(), Color3B::white());

    // The same file picked again with a new picture: the new one shows at once.
    writePng(full, 640, 960, {0, 120, 200, 255});
    // The first small copy was moved away, so it has to be written again, whereas the full picture
    // is overwritten in place.
    writePng(small, 90, 135, {0, 120, 200, 255});
    openThemes();
    platform::HostCallbacks::pickGalleryEnd(false);
    frames(1);
    // The photo is already the chosen background, so its new content shows before the dialog
    // closes. The paths have not changed; a pixel is the proof that the cached images were
    // reloaded.
    EXPECT_EQ(background()->getTexture()->getImage().pixelAt(600, 620), Color4B(0, 120, 200, 255));
    EXPECT_EQ(themes()->getBgItem()->getTexture()->getImage().pixelAt(45, 60), Color4B(0, 120, 200, 255));
    closeThemes();
    EXPECT_EQ(pixel(kFeltPoint), Color4B(0, 120, 200, 255));

    restart();
    EXPECT_EQ(pixel(kFeltPoint), Color4B(0, 120, 200, 255));
    openThemes();
    EXPECT_NEAR(themes()->getSelected()->getPositionX(), themes()->getBgItemPositions()[4], 0.5);
    EXPECT_EQ(texturePath(themes()->getBgItem()), felt::TextureCache::resolvePath(thumbnail));
}

// Effect 3 must bring up a particle system when a card goes, and effect 0 must not.
TEST_F(ThemesTest, TheChosenEffectShowsWhenACardIsRemoved) {
    struct Case {
        int effect;
        bool particles;
    };
    for (const Case& c : {Case{3, true}, Case{0, false}}) {
        SCOPED_TRACE(c.effect);
        start(scenetest::packDeal());
        openThemes();
        tapItem(ThemeLayer::PARTICLE_BASE_TAG + c.effect);
        closeThemes();
        // restart() deals the same cards again, so the King is back for the second pass. It also
        // spoils the particle path, so that pass works only if the effect is loaded from the
        // store.
        for (int pass = 0; pass < 2; ++pass) {  // this game, then the next launch
            SCOPED_TRACE(pass);
            bool seen = false;
            tap(find("d13")->getPosition());  // a King goes alone
            // Looks after every frame and remembers a hit, since the effect may have come and gone
            // by the end.
            for (int i = 0; i < 60; ++i) {
                frames(1);
                for (felt::Node* child : game->getChildren())
                    seen = seen || dynamic_cast<felt::ParticleSystem*>(child) != nullptr;
            }
            EXPECT_EQ(seen, c.particles);
            if (pass == 0) restart();
        }
    }
}

// --- host notices and the back key ------------------------------------------------------------------

TEST_F(ThemesTest, AFailedGalleryPickShowsTheNotice) {
    struct Case {
        felt::Language language;
        bool outOfMemory;
        const char* text;
    };
    // Both languages with and without the memory flag; the flag adds the same English second line
    // to either text.
    for (const Case& c : {Case{felt::Language::ENGLISH, false, "Failed to save the card back image."},
                          Case{felt::Language::ENGLISH, true, "Failed to save the card back image.\nOut of memory"},
                          Case{felt::Language::JAPANESE, false, "画像の保存に失敗しました。"},
                          Case{felt::Language::JAPANESE, true, "画像の保存に失敗しました。\nOut of memory"}}) {
        SCOPED_TRACE(c.text);
        felt::Application::setLanguageOverride(c.language);
        start(scenetest::packDeal());
        // The table written out as text, to be compared once the notice has gone.
        const std::string before = dump();
        // The first argument stands for the card back. Like the other host answers this one is
        // queued and needs a frame.
        platform::HostCallbacks::pickGalleryError(true, c.outOfMemory);
        frames(1);
        auto notice = [this]() -> SaveErrorPopup* {
            for (felt::Node* child : game->getChildren())
                if (auto* found = dynamic_cast<SaveErrorPopup*>(child)) return found;
            return nullptr;
        };
        ASSERT_NE(notice(), nullptr);
        // The notice has its own z order, apart from that of the dialogs.
        EXPECT_EQ(notice()->getLocalZOrder(), MainScene::MESSAGE_Z);
        EXPECT_EQ(notice()->getMessage()->getString(), c.text);
        frames(200);
        EXPECT_EQ(notice(), nullptr) << "gone after 3.0 s";
        EXPECT_EQ(dump(), before) << "nothing else changes";
    }
}

// Works from the innermost dialog outwards. The statistics are a child of the settings and the
// question a child of the statistics, so the key has to reach the deepest open one and close just
// that.
TEST_F(ThemesTest, TheBackKeyClosesTheTopmostDialogThenSavesAndQuits) {
    start(scenetest::packDeal());
    tapDraw();
    idle();

    // Settings with the statistics and its reset question on top.
    SettingLayer* settings = openSettings();
    tapInList<felt::ui::CheckBox>(settings->getList(), SettingLayer::SOUND);
    tap(centreOf(findTagged<felt::ui::Button>(settings, SettingLayer::STATISTICS_TAG)));
    auto* statistics = dynamic_cast<StatisticsLayer*>(settings->getChildByTag(SettingLayer::STATISTICS_LAYER_TAG));
    ASSERT_NE(statistics, nullptr);
    tap(centreOf(findTagged<felt::ui::Button>(statistics->getPanel(), StatisticsLayer::RESET_TAG)));
    // With the question missing, the first back key would close the statistics and the later steps
    // would be off by one.
    ASSERT_NE(statistics->getChildByTag(StatisticsLayer::QUESTION_TAG), nullptr);

    backKey();
    EXPECT_EQ(statistics->getChildByTag(StatisticsLayer::QUESTION_TAG), nullptr) << "first the question";
    // Compared with the pointer, to show that it is the same layer that stays and not a new one.
    EXPECT_EQ(settings->getChildByTag(SettingLayer::STATISTICS_LAYER_TAG), statistics);
    backKey();
    EXPECT_EQ(settings->getChildByTag(SettingLayer::STATISTICS_LAYER_TAG), nullptr) << "then the statistics";
    EXPECT_EQ(game->getChildByTag(MainScene::SETTING_LAYER_TAG), settings);
    backKey();
    EXPECT_EQ(game->getChildByTag(MainScene::SETTING_LAYER_TAG), nullptr) << "then the settings";
    // The sound box was tapped before the two inner dialogs opened; its value must survive them
    // and be applied on the way out.
    EXPECT_TRUE(CardSprite::sbPlaySE) << "applied as Close applies it";

    // The theme dialog: closed and applied.
    openThemes();
    tapItem(ThemeLayer::CARD_BASE_TAG + 1);
    backKey();
    EXPECT_EQ(themes(), nullptr);
    EXPECT_TRUE(endsWith(texturePath(game->getStackCards()), "card_back_green.png"));

    // The New choice.
    tap(centreOf(menuButton(4)));
    ASSERT_NE(dynamic_cast<MsgDlg*>(game->getChildByTag(MainScene::MSG_DLG_TAG)), nullptr);
    backKey();
    EXPECT_EQ(game->getChildByTag(MainScene::MSG_DLG_TAG), nullptr);
    // Four dialogs have been closed by now, and none of those key strokes may have ended the app.
    EXPECT_FALSE(director->isEnding());

    // The notice is not a dialog the back key closes: the game is saved and the app ends.
    std::filesystem::remove(MainScene::savedGamePath());  // whatever the rests of the table wrote
    game->pickGalleryError(false, false);
    backKey();
    EXPECT_TRUE(director->isEnding());
    EXPECT_TRUE(std::filesystem::exists(MainScene::savedGamePath()));
    CardSprite::sbPlaySE = false;
}

}  // namespace
