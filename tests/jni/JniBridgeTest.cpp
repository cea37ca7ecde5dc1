// The JNI boundary on a real JVM: the game's requests reach the Java host class with their
// arguments, and the host's answers from Java threads reach the running game on the game thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "JavaVm.h"
#include "app/NativeController.h"
#include "felt/backend/HeadlessView.h"
#include "felt/core/Director.h"
#include "felt/io/KeyValueStore.h"
#include "felt/scene/Label.h"
#include "felt/scene/Scene.h"
#include "game/store/WritableDir.h"
#include "jni/JniHost.h"
#include "jni/JniUtil.h"
#include "scene/MainScene.h"
#include "ui/Captions.h"
#include "ui/SaveErrorPopup.h"

namespace {

using Calls = std::vector<std::string>;
using platform::NativeController;

class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        jvm.takeCalls();
        jvm.takeOutput();
        felt::Director::destroyInstance();
        director = felt::Director::getInstance();
        director->setView(std::make_unique<felt::HeadlessView>());
        director->setDesignResolution(640, 960);
    }
    void TearDown() override {
        NativeController::setHost(bridgeHost);
        felt::Director::destroyInstance();
        // Checked JNI reports every misuse (a pending exception, a leaked local reference) here.
        const std::string output = jvm.takeOutput();
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
        EXPECT_FALSE(jvm.env()->ExceptionCheck());
    }

    MainScene* startGame() {
        felt::Scene* scene = MainScene::createScene();
        director->runScene(scene);
        frames(1);
        return running();
    }
    MainScene* running() const {
        felt::Scene* scene = director->getRunningScene();
        return scene ? dynamic_cast<MainScene*>(scene->getChildByTag(MainScene::LAYER_TAG)) : nullptr;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) director->drawFrame(felt::HeadlessView::kFrameSeconds);
    }
    std::vector<std::string> noticeTexts(MainScene* game) const {
        std::vector<std::string> texts;
        for (felt::Node* child : game->getChildren())
            if (auto* notice = dynamic_cast<SaveErrorPopup*>(child))
                texts.push_back(notice->getMessage() ? notice->getMessage()->getString() : "");
        return texts;
    }
    felt::Color3B storedBackgroundColour() const {
        auto& store = felt::KeyValueStore::shared();
        return {static_cast<std::uint8_t>(store.getInt("c_r_key", -1)),
                static_cast<std::uint8_t>(store.getInt("c_g_key", -1)),
                static_cast<std::uint8_t>(store.getInt("c_b_key", -1))};
    }

    jvmtest::JavaVm& jvm = jvmtest::JavaVm::shared();
    // Loading the library into the VM installed the bridge as the game's host.
    platform::Host* bridgeHost = NativeController::getHost();
    WritableDir dir;
    felt::Director* director = nullptr;
};

TEST_F(JniBridgeTest, LoadingTheLibraryInstallsTheBridge) {
    auto* host = dynamic_cast<platform::JniHost*>(bridgeHost);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->getClassName(), "org/tavolin8/Host");
    EXPECT_EQ(jnibridge::JniUtil::getJavaVM(), jvm.vm());
}

TEST_F(JniBridgeTest, EveryRequestArrivesWithItsArguments) {
    NativeController::shared();
    NativeController::licences();
    NativeController::privacyPolicy();
    NativeController::dispInterstitialAds();
    NativeController::pickGallery(true);
    NativeController::pickGallery(false);
    // Bytes above 127 must arrive as positive shorts.
    NativeController::showColorPicker(true, {200, 0, 255});
    NativeController::showColorPicker(false, {128, 127, 1});
    EXPECT_EQ(jvm.takeCalls(), (Calls{"shared", "licences", "privacyPolicy", "dispInterstitialAds",
                                      "pickGallery true", "pickGallery false",
                                      "showColorPicker true 200 0 255", "showColorPicker false 128 127 1"}));
}

TEST_F(JniBridgeTest, RequestsReleaseTheirLocalReferences) {
    // The game thread never returns to Java, so a reference it leaks stays for good.
    const int before = jvm.countLocalReferencesTo("org/tavolin8/Host");
    ASSERT_GE(before, 0);
    for (int i = 0; i < 50; ++i) NativeController::pickGallery(i % 2 == 0);
    NativeController::showColorPicker(true, {1, 2, 3});
    EXPECT_EQ(jvm.countLocalReferencesTo("org/tavolin8/Host"), before);
    EXPECT_EQ(jvm.takeCalls().size(), 51u);
}

TEST_F(JniBridgeTest, ANativeThreadIsAttachedForItsRequests) {
    std::thread worker([] {
        NativeController::privacyPolicy();
        NativeController::showColorPicker(true, {1, 2, 3});
    });
    worker.join();
    EXPECT_EQ(jvm.takeCalls(), (Calls{"privacyPolicy", "showColorPicker true 1 2 3"}));
}

TEST_F(JniBridgeTest, AnswersFromAJavaThreadReachTheGameInArrivalOrder) {
    MainScene* game = startGame();
    ASSERT_NE(game, nullptr);
    jvm.answer({"selectedColor false 10 20 30", "pickGalleryError true false", "selectedColor false 40 50 60",
                "pickGalleryError false true"});
    // The host thread only queued them: nothing has changed before the game thread's next frame.
    EXPECT_EQ(storedBackgroundColour(), felt::Color3B(255, 255, 255));
    EXPECT_TRUE(noticeTexts(game).empty());
    frames(1);
    EXPECT_EQ(storedBackgroundColour(), felt::Color3B(40, 50, 60));
    EXPECT_EQ(noticeTexts(game),
              (std::vector<std::string>{caption(Caption::CARD_BACK_SAVE_FAILED, false),
                                        caption(Caption::CARD_BACK_SAVE_FAILED_OUT_OF_MEMORY, false)}));
}

TEST_F(JniBridgeTest, ColourChannelsKeepTheirLowEightBits) {
    ASSERT_NE(startGame(), nullptr);
    jvm.answer({"selectedColor false 300 256 -1"});
    frames(1);
    EXPECT_EQ(storedBackgroundColour(), felt::Color3B(44, 0, 255));
}

TEST_F(JniBridgeTest, AnAnswerWithoutAGameSceneIsDropped) {
    // A scene change: the running scene is not the game.
    director->runScene(felt::Scene::create());
    frames(1);
    jvm.answer({"selectedColor false 1 2 3", "pickGalleryError true true", "adsDismiss"});
    frames(2);
    EXPECT_EQ(running(), nullptr);
    // The game that starts afterwards does not receive them either.
    MainScene* game = startGame();
    frames(2);
    EXPECT_EQ(storedBackgroundColour(), felt::Color3B(255, 255, 255));
    EXPECT_TRUE(noticeTexts(game).empty());
    EXPECT_EQ(running(), game);
}

TEST_F(JniBridgeTest, AnAnswerReachesTheGameRunningWhenItIsTaken) {
    startGame();
    jvm.answer({"pickGalleryError true false"});
    // A new game replaced the one that asked before the answer was taken from the queue.
    MainScene* next = startGame();
    EXPECT_EQ(noticeTexts(next).size(), 1u);
}

TEST_F(JniBridgeTest, AHostClassWithMissingMethodsLeavesTheGameRunning) {
    MainScene* game = startGame();
    for (const char* className : {"org/tavolin8/LackingHost", "org/tavolin8/NoSuchHost"}) {
        SCOPED_TRACE(className);
        platform::JniHost host(className);
        NativeController::setHost(&host);
        NativeController::shared();    // throws in Java
        NativeController::licences();  // present
        NativeController::privacyPolicy();
        NativeController::dispInterstitialAds();
        NativeController::pickGallery(true);  // wrong signature
        NativeController::showColorPicker(true, {1, 2, 3});
        EXPECT_FALSE(jvm.env()->ExceptionCheck());
        NativeController::setHost(bridgeHost);
    }
    EXPECT_EQ(jvm.takeCalls(), (Calls{"LackingHost.shared", "LackingHost.licences"}));
    // The game goes on, and so does the real host.
    frames(5);
    EXPECT_EQ(running(), game);
    NativeController::pickGallery(false);
    EXPECT_EQ(jvm.takeCalls(), (Calls{"pickGallery false"}));
}

TEST_F(JniBridgeTest, AdsDismissStartsThePendingNewGame) {
    MainScene* game = startGame();
    // The fifth new game waits for an advertisement.
    felt::KeyValueStore::shared().setInt("newGamesKey", 4);
    game->startNewGame();
    EXPECT_EQ(jvm.takeCalls(), (Calls{"dispInterstitialAds"}));
    frames(30);
    EXPECT_EQ(running(), game);
    jvm.closeAd();
    frames(1);
    MainScene* next = running();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, game);
}

}  // namespace
