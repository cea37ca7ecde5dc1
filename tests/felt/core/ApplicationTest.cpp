/*
 * Tests language detection and the run loop of Application, both headless and with a window.
 * Language cases go through locale strings, environment variables and an override. Headless runs
 * use an app that counts its hooks and shows one coloured layer, with a callback before each frame
 * to drive it. The window case replaces the view with a scripted one, and the view and a resting
 * clock write to one shared log, so the test can compare the exact order of waits, event handling
 * and frames.
 */
#include "felt/core/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "felt/backend/HeadlessView.h"
#include "felt/backend/ImageFile.h"
#include "felt/backend/SdlRenderDevice.h"
#include "felt/backend/View.h"
#include "felt/core/Director.h"
#include "felt/core/Scheduler.h"
#include "felt/io/TempDir.h"
#include "felt/scene/ColorLayer.h"
#include "felt/scene/Scene.h"

using namespace felt;

namespace {

TEST(ApplicationLanguage, ReadsTheLocaleAndHonoursTheOverride) {
    const std::pair<const char*, Language> cases[] = {
        {"ja_JP.UTF-8", Language::JAPANESE},
        {"ja", Language::JAPANESE},
        {"JA_jp", Language::JAPANESE},
        {"en_US.UTF-8", Language::ENGLISH},
        {"C", Language::ENGLISH},
        {"POSIX", Language::ENGLISH},
        {"", Language::ENGLISH},
        {"de_DE@euro", Language::GERMAN},
        {"fr-CA", Language::FRENCH},
        {"xx_YY", Language::OTHER},
    };
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(Application::languageFromLocale(locale), language) << locale;

    // LC_ALL wins over LC_MESSAGES, which wins over LANG.
    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    // LC_MESSAGES and LANG disagree here, so Japanese can only come from LC_MESSAGES.
    EXPECT_EQ(Application::getCurrentLanguage(), Language::JAPANESE);
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    // LC_ALL now names English while LC_MESSAGES still says Japanese, which proves the precedence.
    EXPECT_EQ(Application::getCurrentLanguage(), Language::ENGLISH);
    Application::setLanguageOverride(Language::JAPANESE);
    EXPECT_EQ(Application::getCurrentLanguage(), Language::JAPANESE);
    EXPECT_EQ(Application::getCurrentLanguageCode(), "ja");
    // Clearing the override makes the environment count again. The override is static state, so
    // leaving it set would carry over into later tests of the same process.
    Application::setLanguageOverride(std::nullopt);
    EXPECT_EQ(Application::getCurrentLanguage(), Language::ENGLISH);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
}

// Counts the calls to its hooks. onLaunch builds a complete scene before it returns launchResult,
// so a failing launch differs from a good one only in the returned value.
class TestApp : public Application {
public:
    bool launchResult = true;
    int launches = 0, backgrounds = 0, foregrounds = 0;
    std::uint64_t framesAtEnd = 0;

    bool onLaunch() override {
        ++launches;
        Director* director = Director::getInstance();
        director->setDesignResolution(640, 960);
        Scene* scene = Scene::create();
        scene->addChild(ColorLayer::create({200, 30, 30, 255}));
        director->runScene(scene);
        return launchResult;
    }
    void onEnterBackground() override { ++backgrounds; }
    void onEnterForeground() override { ++foregrounds; }
};

TEST(ApplicationRun, HeadlessRunsTheFramesAndWritesTheScreenshot) {
    felt::testing::TempDir dir;
    TestApp app;
    // Constructing the app is enough to make it the current instance; run has not been called yet.
    EXPECT_EQ(Application::getInstance(), &app);
    RunOptions options;
    options.headless = true;
    options.frames = 5;
    options.screenshot = dir.file("shot.png");
    std::vector<std::uint64_t> frames;
    options.beforeFrame = [&](std::uint64_t frame) {
        frames.push_back(frame);
        auto* view = dynamic_cast<HeadlessView*>(Director::getInstance()->getView());
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a lambda returning bool. The null check in the next condition takes its place.
        EXPECT_NE(view, nullptr);
        if (frame == 2 && view) {
            // Both changes happen before frame 2 is drawn. Each must call its hook once, and
            // frames 3 and 4 must still follow.
            view->setInBackground(true);
            view->setInBackground(false);
        }
        return true;
    };
    EXPECT_EQ(app.run(options), 0);
    EXPECT_EQ(app.launches, 1);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 1);
    std::optional<Image> shot = loadImageFile(options.screenshot);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 640);
    // The centre of the 640 x 960 design area, which the layer covers, so the pixel must have
    // exactly the layer's colour.
    EXPECT_EQ(shot->pixelAt(320, 480), Color4B(200, 30, 30, 255));
    EXPECT_EQ(Director::peekInstance(), nullptr);  // the run tears the engine down
}

TEST(ApplicationRun, EndsEarlyWhenAskedOrWhenLaunchFails) {
    {
        // Each block has its own scope, so one app is destroyed before the next one registers
        // itself as the instance.
        TestApp app;
        RunOptions options;
        options.headless = true;
        int seen = 0;
        options.beforeFrame = [&](std::uint64_t frame) {
            ++seen;
            if (frame == 3) Director::getInstance()->end();
            return true;
        };
        EXPECT_EQ(app.run(options), 0);
        // Frames count from 0, so ending in the callback of frame 3 gives four calls (0, 1, 2, 3)
        // and no call for a frame 4.
        EXPECT_EQ(seen, 4);
    }
    {
        TestApp app;
        app.launchResult = false;
        RunOptions options;
        options.headless = true;
        options.frames = 100;
        EXPECT_NE(app.run(options), 0);
    }
    {
        TestApp app;
        RunOptions options;
        options.headless = true;
        options.frames = 1;
        options.screenshot = "/nonexistent-dir/shot.png";
        EXPECT_NE(app.run(options), 0);  // a screenshot that cannot be written is an error
    }
}

// A window driven by the test: what the loop waits for is logged, and each wait for an event is
// answered by the next input of the list, which the loop then takes.
class ScriptedWindow : public View {
public:
    // The log is kept by reference and must outlive the window.
    explicit ScriptedWindow(std::vector<std::string>& log)
        : log_(log), device_(SdlRenderDevice::createOffscreen(64, 96)) {}
    ViewBackend getBackend() const override { return ViewBackend::WINDOW; }
    RenderDevice* getRenderDevice() override { return device_.get(); }
    Size getFrameSize() const override { return {64, 96}; }
    // Returns at once instead of waiting, so the test takes no real time. The threshold of 5 s
    // tells the clock's rest of 10 s from a short wait between frames.
    bool waitForEvent(double timeout) override {
        log_.push_back(timeout > 5 ? "sleep" : "wait");
        ready_ = !inputs.empty();
        return ready_;
    }
    // Runs at most one input, and only after waitForEvent has announced it. The first call of the
    // loop therefore logs "take" without consuming anything, although two inputs are already
    // queued.
    void processEvents(double timeout) override {
        log_.push_back(timeout > 0.02 ? "sleep" : "take");
        if (!ready_) return;
        ready_ = false;
        // Moved out and removed from the queue before it runs, so the queue is already up to date
        // while the input executes.
        std::function<void()> input = std::move(inputs.front());
        inputs.pop_front();
        input();
    }
    std::deque<std::function<void()>> inputs;

private:
    std::vector<std::string>& log_;
    std::unique_ptr<SdlRenderDevice> device_;
    // Set by waitForEvent when an input is there, cleared by processEvents when it takes that
    // input.
    bool ready_ = false;
};

// A clock whose label would change in ten seconds: between its frames the loop may sleep.
class RestingClock : public Node {
public:
    static RestingClock* create(std::vector<std::string>& log) {
        auto* node = new RestingClock(log);
        node->init();
        node->autorelease();
        return node;
    }
    void update(float dt) override {
        // The margin of 0.0001 s absorbs rounding. A step above it is logged as "long frame",
        // which would show up as a mismatch in the expected log.
        log_.push_back(dt <= 1.0f / 60 + 1e-4f ? "frame" : "long frame");
        // Asked for again in every update, because a rest covers only the time to the next one; an
        // update that asks for none needs the following frame at once.
        Director::getInstance()->getScheduler()->setUpdateRest(this, 10);
    }

private:
    explicit RestingClock(std::vector<std::string>& log) : log_(log) {}
    std::vector<std::string>& log_;
};

// Installs its own view during the launch, in place of one made by the run. The log lives here
// because the window and the clock both hold references to it.
class WindowApp : public Application {
public:
    std::vector<std::string> log;
    ScriptedWindow* window = nullptr;

    bool onLaunch() override {
        Director* director = Director::getInstance();
        auto view = std::make_unique<ScriptedWindow>(log);
        // Taken before the move, which leaves the unique_ptr empty. The director owns the view
        // from then on, so this pointer is good only as long as the director keeps it.
        window = view.get();
        director->setView(std::move(view));
        Scene* scene = Scene::create();
        RestingClock* clock = RestingClock::create(log);
        scene->addChild(clock);
        clock->scheduleUpdate();
        director->runScene(scene);
        // A tap at rest, then the end.
        window->inputs.push_back([this] { window->touchBegan(1, {10, 10}); });
        // Without this input the loop would have nothing to end it, since the test sets no frame
        // limit.
        window->inputs.push_back([] { Director::getInstance()->end(); });
        return true;
    }
};

TEST(ApplicationRun, AWindowAtRestSleepsAndDrawsInputAtOnce) {
    WindowApp app;
    EXPECT_EQ(app.run(), 0);
    // The first frame at once; then a sleep until the clock's next change, cut short by the tap,
    // which is taken and drawn at once as one ordinary frame; the next sleep ends with the end.
    EXPECT_EQ(app.log,
              (std::vector<std::string>{"take", "frame", "sleep", "take", "frame", "sleep", "take"}));
}

}  // namespace
