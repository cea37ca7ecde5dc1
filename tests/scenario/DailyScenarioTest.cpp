// The deal of the day through the program: --daily and the New dialog's choice deal the same cards
// for two runs on one date (set by TAVOLIN8_DATE) and others the next day; and the statistics' chart
// page, taken as a screenshot in both languages, shows its bars in the colours of their results.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "felt/backend/ImageFile.h"
#include "felt/io/FileService.h"
#include "store/DailyResults.h"
#include "store/RecentGames.h"
#include "tests/scenario/ProgramFixture.h"
#include "ui/GamesChartLayer.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using scenariotest::Outcome;

// The deal of 2026-12-26 (its code is pinned by the deal's own tests too).
constexpr const char* kCodeOf26th = "2ALpXdU9pLfLjRNsuqsmVkHRmtDjyAH2E3KVh7E8";

class DailyScenario : public scenariotest::ProgramFixture {
protected:
    void TearDown() override {
        unsetenv("TAVOLIN8_DATE");
        ProgramFixture::TearDown();
    }
    // The state after `script`, run on `date` in the data directory `data`.
    json stateOn(const char* date, std::vector<std::string> args, const std::string& script, const std::string& data) {
        setenv("TAVOLIN8_DATE", date, 1);
        args.insert(args.begin(), {"--lang", "en", "--script", "-"});
        const Outcome o = run(args, script + "dump -\n", data);
        EXPECT_EQ(o.status, 0) << o.err;
        return o.status == 0 ? json::parse(o.out) : json();
    }
};

TEST_F(DailyScenario, OneDealForTwoRunsOnADateAndAnotherTheNextDay) {
    const json first = stateOn("2026-12-26", {"--daily"}, "idle\n", "one");
    const json second = stateOn("2026-12-26", {"--daily"}, "idle\n", "two");
    // The same day's deal through the New dialog, once its switch is on in the settings.
    const json chosen = stateOn("2026-12-26", {},
                                "idle\ntap-node settings\nidle\nwheel 320 500 -40\nidle\n"
                                "tap-node dialog-button 8 checkbox\ntap-node dialog-button 102\nidle\n"
                                "tap-node new\nidle\ntap-node dialog-button 4\nidle\n",
                                "three");
    EXPECT_EQ(chosen["settings"]["dailyDealKey"], true);
    const json next = stateOn("2026-12-27", {"--daily"}, "idle\n", "four");
    const json plain = stateOn("2026-12-26", {}, "idle\n", "five");

    EXPECT_EQ(first["game"]["dealCode"], kCodeOf26th);
    EXPECT_EQ(second["game"]["dealCode"], kCodeOf26th);
    EXPECT_EQ(chosen["game"]["dealCode"], kCodeOf26th);
    for (const json* state : {&first, &second, &chosen}) {
        EXPECT_EQ((*state)["game"]["dailyDay"], "2026-12-26");
        EXPECT_EQ((*state)["game"]["moveStatus"], "MOVE");
        EXPECT_EQ((*state)["daily"]["today"], "2026-12-26");
    }
    EXPECT_EQ(next["game"]["dailyDay"], "2026-12-27");
    EXPECT_NE(next["game"]["dealCode"], kCodeOf26th);
    EXPECT_EQ(plain["game"]["dailyDay"], nullptr) << "without --daily a shuffle";
    EXPECT_EQ(plain["settings"]["dailyDealKey"], false) << "off by default";
}

TEST_F(DailyScenario, TheDealOfTheDayCannotBeCombinedWithAnotherFirstDeal) {
    const Outcome o = run({"--daily", "--deal-code", kCodeOf26th, "--script", "-"}, "dump d.json\n");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("--daily and --deal-code both name the first deal"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir / "d.json"));
}

TEST_F(DailyScenario, TheChartPageInBothLanguages) {
    // Eight games: won ones of 1-4 minutes, lost ones grey, and a deal of the day won yesterday.
    const fs::path data = dir / "data";
    fs::create_directories(data);
    felt::VariantList games;
    const std::pair<bool, float> played[] = {{true, 150}, {false, 40},  {true, 95},  {true, 230},
                                             {false, 300}, {true, 120}, {false, 75}, {true, 180}};
    for (const auto& [won, seconds] : played)
        games.emplace_back(felt::VariantMap{{"won", felt::Variant(won)}, {"time", felt::Variant(seconds)}});
    ASSERT_TRUE(felt::FileService::shared().writeVariantMap({{RecentGames::GAMES_KEY, games}},
                                                            (data / RecentGames::FILE_NAME).string()));
    felt::VariantMap days{{"2026-12-25", felt::VariantMap{{"won", felt::Variant(true)}, {"time", felt::Variant(200.0f)}}}};
    ASSERT_TRUE(felt::FileService::shared().writeVariantMap({{DailyResults::DAYS_KEY, days}},
                                                            (data / DailyResults::FILE_NAME).string()));

    const struct {
        const char* language;
        const char* title;
    } languages[] = {{"en", "Last 50 games"}, {"ja", "最近の50ゲーム"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        setenv("TAVOLIN8_DATE", "2026-12-26", 1);
        const std::string shot = std::string("chart-") + l.language + ".png";
        const Outcome o = run({"--lang", l.language, "--script", "-"},
                              "idle\ntap-node settings\nidle\ntap-node dialog-button 100\nidle\n"
                              "tap-node dialog-button 3\nidle\nscreenshot " + shot + "\ndump -\n");
        ASSERT_EQ(o.status, 0) << o.err;
        const json state = json::parse(o.out);
        const json& top = state["game"]["dialogs"].back();
        EXPECT_EQ(top["kind"], "chart");
        EXPECT_EQ(top["in"], "statistics");
        EXPECT_EQ(top["texts"][0], l.title);
        EXPECT_EQ(state["recentGames"].size(), 8u);
        EXPECT_EQ(state["daily"]["streak"], 1);
        EXPECT_EQ(state["daily"]["bestStreak"], 1) << "the file holds no best: the days tell it";

        // The bars in the picture: the middle of each, in the panel placed at (20, 105).
        const std::optional<felt::Image> image = felt::loadImageFile((dir / shot).string());
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, 640);
        ASSERT_EQ(image->height, 960);
        for (std::size_t i = 0; i < std::size(played); ++i) {
            const float x = 20 + GamesChartLayer::CHART_LEFT + GamesChartLayer::SLOT_WIDTH * (i + 0.5f);
            const float height = played[i].second / 300 * GamesChartLayer::CHART_HEIGHT;
            const float y = 105 + GamesChartLayer::CHART_BOTTOM + height / 2;
            const felt::Color4B pixel = image->pixelAt(static_cast<int>(x), 960 - static_cast<int>(y));
            const felt::Color4B want = played[i].first ? GamesChartLayer::WON_COLOUR : GamesChartLayer::LOST_COLOUR;
            EXPECT_NEAR(pixel.r, want.r, 3) << "bar " << i;
            EXPECT_NEAR(pixel.g, want.g, 3) << "bar " << i;
            EXPECT_NEAR(pixel.b, want.b, 3) << "bar " << i;
        }
        // Look at them: TAVOLIN8_KEEP_SCREENSHOTS=DIR keeps a copy.
        if (const char* keep = std::getenv("TAVOLIN8_KEEP_SCREENSHOTS"); keep && *keep)
            fs::copy_file(dir / shot, fs::path(keep) / shot, fs::copy_options::overwrite_existing);
    }
}

}  // namespace
