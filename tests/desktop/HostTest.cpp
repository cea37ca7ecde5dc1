// The desktop host in a headless game: its requests run stand-ins for zenity and xdg-open (shell
// scripts that record their command line and answer as the real programs do), and its answers reach
// the running game through the game-thread queue.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HostImages.h"
#include "app/NativeController.h"
#include "desktop/host/DesktopHost.h"
#include "desktop/host/ShareNotice.h"
#include "desktop/host/ZenityChooser.h"
#include "felt/backend/Clipboard.h"
#include "felt/backend/HeadlessView.h"
#include "felt/core/Application.h"
#include "felt/core/Director.h"
#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "felt/scene/Label.h"
#include "felt/scene/Scene.h"
#include "scene/MainScene.h"
#include "ui/Captions.h"
#include "ui/CreatePhotoCard.h"
#include "ui/SaveErrorPopup.h"

namespace {

namespace fs = std::filesystem;
using desktop::DesktopHost;
using desktop::DesktopHostOptions;
using Lines = std::vector<std::string>;

// A file that does not exist reads as no lines at all, so callers treat an empty result as "this
// program has not run".
std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each test gets its own temporary folder, a fresh director running the game scene, and a host
// made on demand by makeHost. The writable path, the key-value store, the language and the
// director are process-wide, so SetUp and TearDown both reset them.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        felt::Application::setLanguageOverride(felt::Language::ENGLISH);
        std::string pattern = (fs::temp_directory_path() / "tavolin8-host-XXXXXX").string();
        // mkdtemp replaces the X's inside the buffer it is given, so the pattern must be a mutable
        // string, and root is taken from it only afterwards.
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root = pattern;
        fs::create_directories(root + "/data");
        fs::create_directories(root + "/my photos");
        // The trailing slash matters: the tests build paths by appending a bare file name, as in
        // data + "back_thum.png".
        data = root + "/data/";
        felt::FileService::shared().setWritablePath(data);
        // The reload follows the change of path, so the test starts from the store of its own new
        // folder and not from values an earlier test left in memory.
        felt::KeyValueStore::shared().reload();
        felt::Director::destroyInstance();
        director = felt::Director::getInstance();
        director->setView(std::make_unique<felt::HeadlessView>());
        director->setDesignResolution(640, 960);
        director->runScene(MainScene::createScene());
        frames(1);
    }
    void TearDown() override {
        // The host goes first, while the director and the game it answers to still exist.
        host.reset();
        // A card-back composer saves on a worker and holds itself until the result is back.
        for (int i = 0; i < 1000; ++i) {
            // Polls for at most 1000 rounds of 5 ms, about five seconds plus the time of the
            // frames, then carries on even if a save is still pending.
            bool pending = false;
            for (CreatePhotoCard* composer : children<CreatePhotoCard>())
                pending = pending || composer->isSavePending();
            if (!pending) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Sleeping alone would not end the wait: the worker's result is taken by the game
            // thread, which here advances only when a frame is drawn.
            frames(1);
        }
        felt::Director::destroyInstance();
        felt::FileService::shared().setWritablePath("");
        felt::KeyValueStore::shared().reload();
        felt::Application::setLanguageOverride(std::nullopt);
        fs::remove_all(root);
    }

    // A stand-in program: writes its arguments, one a line, to `<path>.args`, prints `output` and
    // exits with `code`; with `wait` it then sleeps (as a dialog the player leaves open).
    std::string fakeProgram(const std::string& name, const std::string& output, int code = 0,
                            bool wait = false) {
        // Calling this again with the same name rewrites the script in place, so a host already
        // installed gets the new answer on its next request. The .args file of an earlier run
        // stays until the next run or until a test removes it.
        const std::string path = root + "/" + name;
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before it can be run. The output sits in single quotes in the shell, so it
        // must not contain one. With wait, exec turns the shell itself into sleep, so ending that
        // one process ends the dialog and the exit line is not reached.
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nprintf '%s' '" << output
                            << "'\n"
                            << (wait ? "exec sleep 30\n" : "") << "exit " << code << "\n";
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    Lines argsOf(const std::string& program) const { return readLines(program + ".args"); }

    DesktopHost& makeHost(const std::string& zenity, const std::string& opener = "xdg-open",
                          bool display = true) {
        DesktopHostOptions options;
        options.zenity = zenity;
        options.opener = opener;
        // Captured by value because the host keeps the callback after this parameter is gone.
        options.hasDisplay = [display] { return display; };
        host = DesktopHost::install(std::move(options));
        return *host;
    }
    // Lets the host's workers finish, then the game take their answers.
    void settle() {
        // The order matters: a worker only queues its answer, and the frames drawn afterwards run
        // it in the game. Needs a host, so call makeHost first.
        host->waitForWorkers();
        frames(2);
    }
    void frames(int n) {
        // Each frame advances the game by a fixed step, so the game's time depends on the number
        // of frames and not on the wall clock.
        for (int i = 0; i < n; ++i) director->drawFrame(felt::HeadlessView::kFrameSeconds);
    }
    // Looked up on each call because a new game replaces the scene; a pointer kept across frames
    // can go stale.
    MainScene* game() const {
        return MainScene::running();
    }
    template <typename T>
    std::vector<T*> children() const {
        // Searches only the direct children of the game scene, in child order, so back() is the
        // last of its type. The pointers are borrowed from the scene.
        std::vector<T*> found;
        for (felt::Node* child : game()->getChildren())
            if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
        return found;
    }
    std::string picture(const std::string& name, int width, int height) {
        const std::string path = root + "/my photos/" + name;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(felt::saveImagePng(
            hosttest::paint(
                width, height,
                [](int x, int y) {
                    // The casts wrap at 256, so in a picture 300 wide the last column, x = 299,
                    // has red 43.
                    return felt::Color4B{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 90, 255};
                }),
            path));
        return path;
    }

    std::string root, data;
    felt::Director* director = nullptr;
    // Owned here so that a test can end the host early with reset(), as quitting the game does.
    std::unique_ptr<DesktopHost> host;
};

TEST_F(HostTest, TheColourChooserStartsFromTheStoredColourAndAnswersTheChoice) {
    const std::string zenity = fakeProgram("zenity", "rgb(12,34,56)\n");
    makeHost(zenity);
    platform::NativeController::showColorPicker(false, {1, 2, 255});
    settle();
    // The colour passed in, {1, 2, 255}, must reach the dialog as its starting colour, one
    // argument to a line.
    EXPECT_EQ(argsOf(zenity),
              (Lines{"--color-selection", "--title=Colour of the table", "--color=rgb(1,2,255)"}));
    auto& store = felt::KeyValueStore::shared();
    // The default of -1 lies outside 0 to 255, so a key that was never stored cannot pass for a
    // colour component.
    EXPECT_EQ(store.getInt("c_r_key", -1), 12);
    EXPECT_EQ(store.getInt("c_g_key", -1), 34);
    EXPECT_EQ(store.getInt("c_b_key", -1), 56);

    // A card-back colour opens the card-back composer.
    fakeProgram("zenity", "rgba(200,100,0,0.5)");
    platform::NativeController::showColorPicker(true, {0, 0, 0});
    settle();
    // The card back has keys of its own. The answer rgba(200,100,0,0.5) gives red 200, and its
    // alpha does not stop it from being accepted.
    EXPECT_EQ(store.getInt("c_c_r_key", -1), 200);
    EXPECT_EQ(children<CreatePhotoCard>().size(), 1u);
}

TEST_F(HostTest, ACancelledOrUnreadableChoiceAnswersNothing) {
    struct Case {
        const char* output;
        int code;
    };
    // The first two cases exit with 1, and the second shows that a valid colour is still dropped
    // when the exit code says cancelled. The last two exit with 0 but print text that is no colour
    // or has a component above 255.
    for (const Case& c : {Case{"", 1}, Case{"rgb(1,2,3)", 1}, Case{"oops", 0}, Case{"rgb(300,0,0)", 0}}) {
        SCOPED_TRACE(c.output);
        makeHost(fakeProgram("zenity", c.output, c.code));
        platform::NativeController::showColorPicker(false, {9, 9, 9});
        settle();
        EXPECT_FALSE(felt::KeyValueStore::shared().hasKey("c_r_key"));
        EXPECT_TRUE(children<CreatePhotoCard>().empty());
    }
}

TEST_F(HostTest, ColourAnswersAsZenityWritesThem) {
    struct Case {
        const char* text;
        std::optional<felt::Color3B> colour;
    };
    // Hexadecimal comes with two or four digits a channel: #0c2238 is 12, 34, 56, and in
    // #ffff00000101 the channels ffff, 0000 and 0101 become 255, 0 and 1. The refused texts have a
    // component out of range, too few components, no closing bracket, five digits or letters that
    // are not hexadecimal.
    const Case cases[] = {
        {"rgb(12,34,56)\n", felt::Color3B(12, 34, 56)},
        {"rgba(0,255,128,0.25)", felt::Color3B(0, 255, 128)},
        {"rgb( 1, 2, 3 )", felt::Color3B(1, 2, 3)},
        {"#0c2238", felt::Color3B(12, 34, 56)},
        {"#ffff00000101", felt::Color3B(255, 0, 1)},
        {"rgb(256,0,0)", std::nullopt},
        {"rgb(-1,0,0)", std::nullopt},
        {"rgb(1,2)", std::nullopt},
        {"rgba(1,2,3)", std::nullopt},
        {"rgb(1,2,3", std::nullopt},
        {"#12345", std::nullopt},
        {"#gg0000", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(desktop::ZenityChooser::parseColour(c.text), c.colour) << c.text;
}

TEST_F(HostTest, APickedPhotoIsStoredBeforeTheGameHearsOfIt) {
    const std::string photo = picture("beach day.png", 300, 200);  // a path with a space
    const std::string zenity = fakeProgram("zenity", photo + "\n");
    makeHost(zenity);

    // The table: the game moves the thumbnail to back_thum.png when its key is already stored.
    platform::NativeController::pickGallery(false);
    settle();
    const Lines args = argsOf(zenity);
    // Fatal, because the next lines index the first three arguments.
    ASSERT_GE(args.size(), 3u);
    EXPECT_EQ(args[0], "--file-selection");
    EXPECT_EQ(args[1], "--title=Choose a photo for the table");
    // rfind with position 0 tests only for a prefix, so further patterns may follow *.png in the
    // filter.
    EXPECT_EQ(args[2].rfind("--file-filter=Images | *.png", 0), 0u) << args[2];
    auto& store = felt::KeyValueStore::shared();
    // The stored path points to the copy in the data folder, not to the player's own file.
    EXPECT_EQ(store.getString("back_img_key"), data + "picked_background.png");
    EXPECT_EQ(store.getString("p_back_s_img_key"), data + "back_thum.png");
    const auto thumbnail = felt::loadImageFile(data + "back_thum.png");
    ASSERT_TRUE(thumbnail);
    // The 300 x 200 photo is landscape, yet its thumbnail is 90 x 135, the 2:3 portrait shape of
    // the 640 x 960 table.
    EXPECT_EQ(thumbnail->width, 90);
    EXPECT_EQ(thumbnail->height, 135);

    // A card back: the composer opens on the stored photo. The chooser opens where the last photo was.
    platform::NativeController::pickGallery(true);
    settle();
    // Only the folder of the first photo is passed on, with its closing slash and without "beach
    // day.png".
    EXPECT_EQ(argsOf(zenity).back(), "--filename=" + root + "/my photos/");
    EXPECT_EQ(store.getString("card_img_key"), data + "picked_card.png");
    EXPECT_EQ(children<CreatePhotoCard>().size(), 1u);
    EXPECT_TRUE(children<SaveErrorPopup>().empty());
}

TEST_F(HostTest, APhotoThatCannotBeUsedShowsTheSaveError) {
    hosttest::writeBytes(root + "/my photos/notes.png", "not a picture");
    // 20000 x 20000 is 400 million pixels, far above the 64 million allowed for an image, so this
    // file must fail with the out-of-memory message.
    hosttest::writeBlankPng(root + "/my photos/huge.png", 20000, 20000);
    struct Case {
        const char* file;
        Caption message;
    };
    for (const Case& c : {Case{"notes.png", Caption::CARD_BACK_SAVE_FAILED},
                          Case{"huge.png", Caption::CARD_BACK_SAVE_FAILED_OUT_OF_MEMORY}}) {
        SCOPED_TRACE(c.file);
        makeHost(fakeProgram("zenity", root + "/my photos/" + c.file));
        platform::NativeController::pickGallery(true);
        settle();
        // A popup from the previous case may still be on the scene, so the last one is the one to
        // check.
        const auto notices = children<SaveErrorPopup>();
        ASSERT_FALSE(notices.empty());
        ASSERT_NE(notices.back()->getMessage(), nullptr);
        EXPECT_EQ(notices.back()->getMessage()->getString(), caption(c.message, false));
        EXPECT_FALSE(felt::KeyValueStore::shared().hasKey("card_img_key"));
        EXPECT_TRUE(children<CreatePhotoCard>().empty());
    }
    EXPECT_FALSE(fs::exists(data + "picked_card.png"));
}

TEST_F(HostTest, WithoutADisplayOrZenityTheChoosersDoNothing) {
    const std::string zenity = fakeProgram("zenity", "rgb(1,2,3)");
    struct Case {
        const char* what;
        std::string program;
        bool display;
    };
    for (const Case& c : {Case{"no display", zenity, false}, Case{"no zenity", root + "/no-zenity", true}}) {
        SCOPED_TRACE(c.what);
        makeHost(c.program, "xdg-open", c.display);
        platform::NativeController::showColorPicker(false, {0, 0, 0});
        platform::NativeController::pickGallery(true);
        settle();
        EXPECT_FALSE(fs::exists(zenity + ".args"));
        EXPECT_FALSE(felt::KeyValueStore::shared().hasKey("c_r_key"));
        EXPECT_TRUE(children<CreatePhotoCard>().empty());
        EXPECT_TRUE(children<SaveErrorPopup>().empty());
    }
}

TEST_F(HostTest, AnOpenChooserBlocksAnotherAndClosesWithTheHost) {
    const std::string zenity = fakeProgram("zenity", "rgb(1,2,3)", 0, /*wait=*/true);
    makeHost(zenity);
    platform::NativeController::showColorPicker(false, {0, 0, 0});
    // The dialog is up once its stand-in has written its arguments.
    for (int i = 0; i < 1000 && argsOf(zenity).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(argsOf(zenity).empty());
    // With the first record gone, a new .args file could only come from a second dialog.
    fs::remove(zenity + ".args");
    platform::NativeController::pickGallery(false);  // ignored: a chooser is open
    // Quitting the game closes the dialog: the host goes away at once and nothing is answered.
    host.reset();
    // Gives any answer already queued the chance to arrive, so that the missing key means
    // something.
    frames(2);
    EXPECT_FALSE(fs::exists(zenity + ".args"));
    EXPECT_FALSE(felt::KeyValueStore::shared().hasKey("c_r_key"));
}

TEST_F(HostTest, ThePagesOpenInstalledFilesThroughTheOpener) {
    const std::string opener = fakeProgram("xdg-open", "");
    makeHost(fakeProgram("zenity", ""), opener);
    for (const char* page : {DesktopHost::kLicencesPage, DesktopHost::kPrivacyPage}) {
        SCOPED_TRACE(page);
        // Removes the record of the previous page, which could otherwise satisfy the checks for
        // this one.
        fs::remove(opener + ".args");
        // Compared as a string, since == on two const char pointers would compare addresses.
        if (std::string(page) == DesktopHost::kLicencesPage)
            platform::NativeController::licences();
        else
            platform::NativeController::privacyPolicy();
        // No frames are needed, as the checks read the opener's record and not the game.
        host->waitForWorkers();
        const Lines args = argsOf(opener);
        ASSERT_EQ(args.size(), 1u);
        EXPECT_EQ(fs::path(args[0]).filename(), page);
        EXPECT_TRUE(fs::path(args[0]).is_absolute());
        EXPECT_NE(hosttest::readBytes(args[0]).find("<html"), std::string::npos);
    }
    // Without a display nothing is opened.
    makeHost(fakeProgram("zenity", ""), opener, false);
    fs::remove(opener + ".args");
    platform::NativeController::licences();
    host->waitForWorkers();
    EXPECT_FALSE(fs::exists(opener + ".args"));
}

TEST_F(HostTest, TheAdvertisementClosesAtOnceAndTheNewGameStarts) {
    makeHost(fakeProgram("zenity", ""));
    // Kept only to compare addresses; the scene behind it is replaced by the new game.
    MainScene* before = game();
    felt::KeyValueStore::shared().setInt("newGamesKey", 4);  // the fifth new game shows one
    before->startNewGame();
    ASSERT_FALSE(platform::NativeController::getCallLog().empty());
    EXPECT_EQ(platform::NativeController::getCallLog().back().name, "dispInterstitialAds");
    // A single frame with no input is enough, so the new game does not wait for the player to
    // close anything.
    frames(1);
    ASSERT_NE(game(), nullptr);
    EXPECT_NE(game(), before);
}

TEST_F(HostTest, ShareCopiesTheTextAndShowsANotice) {
    makeHost(fakeProgram("zenity", ""));
    // No settle() here: the clipboard and the notice are checked as soon as the call returns.
    platform::NativeController::shared();
    EXPECT_EQ(felt::clipboard::getText(), DesktopHost::shareText());
    EXPECT_NE(DesktopHost::shareText().find("tavolin8"), std::string::npos);

    // The notice hangs on the director's running scene, so that is searched, afresh on each call
    // because a second share replaces the node.
    auto notice = [&]() -> desktop::ShareNotice* {
        for (felt::Node* child : director->getRunningScene()->getChildren())
            if (auto* found = dynamic_cast<desktop::ShareNotice*>(child)) return found;
        return nullptr;
    };
    ASSERT_NE(notice(), nullptr);
    ASSERT_NE(notice()->getMessage(), nullptr);
    EXPECT_EQ(notice()->getMessage()->getString(), caption(Caption::SHARE_COPIED, false));
    // A second share replaces the notice rather than stacking another.
    platform::NativeController::shared();
    frames(1);
    int notices = 0;
    for (felt::Node* child : director->getRunningScene()->getChildren())
        notices += dynamic_cast<desktop::ShareNotice*>(child) ? 1 : 0;
    EXPECT_EQ(notices, 1);
    // Counts 60 frames to the second and adds half a second of margin; a show time of 2 seconds
    // would give 150 frames.
    frames(static_cast<int>((desktop::ShareNotice::kShowSeconds + 0.5f) * 60));
    EXPECT_EQ(notice(), nullptr);
}

}  // namespace
