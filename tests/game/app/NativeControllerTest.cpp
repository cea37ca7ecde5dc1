/*
 * Checks that each static request of the controller reaches the installed host and is also written
 * to a call log, with or without a host. Host and log are static and so shared between tests,
 * which is why the fixture empties the log on both sides of a test and takes the host away
 * afterwards. The recording host turns each call into one string, so a single vector comparison
 * covers names, arguments and order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/NativeController.h"

namespace {

using platform::HostCall;
using platform::NativeController;

// Writes down what it is asked, in the host's own terms.
class RecordingHost : public platform::Host {
public:
    void shared() override { calls.push_back("shared"); }
    void licences() override { calls.push_back("licences"); }
    void privacyPolicy() override { calls.push_back("privacyPolicy"); }
    void dispInterstitialAds() override { calls.push_back("dispInterstitialAds"); }
    void pickGallery(bool isCard) override {
        calls.push_back(std::string("pickGallery ") + (isCard ? "card" : "bg"));
    }
    void showColorPicker(bool isCard, felt::Color3B c) override {
        calls.push_back(std::string("showColorPicker ") + (isCard ? "card " : "bg ") + std::to_string(c.r) +
                        " " + std::to_string(c.g) + " " + std::to_string(c.b));
    }
    std::vector<std::string> calls;
};

class NativeControllerTest : public ::testing::Test {
protected:
    void SetUp() override { NativeController::clearCallLog(); }
    // The host is a local of the test body and is already gone when this runs. The controller must
    // drop its pointer before the next test sends a request.
    void TearDown() override {
        NativeController::setHost(nullptr);
        NativeController::clearCallLog();
    }

    static void askEverything() {
        NativeController::shared();
        NativeController::licences();
        NativeController::privacyPolicy();
        NativeController::dispInterstitialAds();
        NativeController::pickGallery(true);
        NativeController::showColorPicker(false, {255, 0, 128});
    }
};

TEST_F(NativeControllerTest, RequestsReachTheInstalledHostAndTheLog) {
    RecordingHost host;
    NativeController::setHost(&host);
    askEverything();
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"shared", "licences", "privacyPolicy", "dispInterstitialAds",
                                        "pickGallery card", "showColorPicker bg 255 0 128"}));
    // The log holds arguments as integers: true for a card becomes 1, and the colour request
    // becomes 0 for the background followed by its three channels. The last field tells whether a
    // host received the call.
    EXPECT_EQ(NativeController::getCallLog(),
              (std::vector<HostCall>{{"shared", {}, true},
                                     {"licences", {}, true},
                                     {"privacyPolicy", {}, true},
                                     {"dispInterstitialAds", {}, true},
                                     {"pickGallery", {1}, true},
                                     {"showColorPicker", {0, 255, 0, 128}, true}}));
}

TEST_F(NativeControllerTest, WithoutAHostEveryRequestIsANoOp) {
    askEverything();
    const auto& log = NativeController::getCallLog();
    // The requests are still logged without a host, one entry for each of the six calls. The size
    // check also keeps the loop below from passing on an empty log.
    ASSERT_EQ(log.size(), 6u);
    for (const HostCall& call : log) EXPECT_FALSE(call.delivered) << call.name;
}

TEST_F(NativeControllerTest, LogKeepsTheMostRecentCalls) {
    // One call here, the maximum less one in the loop and one more at the end make one call too
    // many, so exactly one entry must go. This is the only call with false, logged as 0, so a 1 at
    // the front proves that it went.
    NativeController::pickGallery(false);  // the oldest call: dropped first
    for (std::size_t i = 0; i < NativeController::kMaxLoggedCalls - 1; ++i)
        NativeController::pickGallery(true);
    NativeController::shared();
    const auto& log = NativeController::getCallLog();
    ASSERT_EQ(log.size(), NativeController::kMaxLoggedCalls);
    EXPECT_EQ(log.back().name, "shared");
    EXPECT_EQ(log.front().args, std::vector<int>{1}) << "the oldest call went first";
}

}  // namespace
