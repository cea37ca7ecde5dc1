/*
 * Builds a page of recent game times as a bar chart with a legend and the daily deal's figures.
 * init() does the work in one pass: it makes the panel, derives the time scale from the longest
 * game, then places bars, best mark, average line, legend and texts by that scale. addLabel() and
 * addBox() put their nodes straight on panel_, so the panel must exist before either is called.
 * Nothing is refreshed later: new results show only on a newly created page.
 */
#include "ui/GamesChartLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "felt/scene/ColorLayer.h"
#include "felt/scene/Label.h"
#include "felt/ui/Button.h"
#include "felt/ui/Layout.h"
#include "store/CalendarDay.h"
#include "store/DailyResults.h"
#include "store/RankingUtil.h"
#include "store/RecentGames.h"
#include "ui/Captions.h"

namespace {
const char* const kFont = "fonts/NotoSansMonoCJKjp-Regular.otf";
constexpr felt::Color4B kTextColour{53, 53, 53, 255};
constexpr felt::Color4B kAxisColour{90, 90, 90, 255};
constexpr felt::Color3B kButtonTitleColour{51, 105, 30};
constexpr felt::Size kPanelSize{600, 750};
constexpr float kTitleFontSize = 36;
constexpr float kSmallFontSize = 24;
constexpr float kLegendFontSize = 26;
constexpr int kButtonFontSize = 38;

// Fills a caption that holds exactly two int conversions, a first and then b. Text longer than 159
// bytes is cut to fit the buffer.
std::string formatted(const char* format, int a, int b) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}
}  // namespace

GamesChartLayer* GamesChartLayer::create(const felt::Language& language) {
    auto* layer = new GamesChartLayer;
    // Set before createAutoreleased() because init() takes no arguments and reads language_ to
    // choose its captions.
    layer->language_ = language;
    return felt::createAutoreleased(layer);
}

GamesChartLayer::~GamesChartLayer() = default;

// Adds a text to panel_ at (x, y) in the panel's coordinates. With leftAligned, x is the text's
// left edge and y its middle; otherwise the label keeps its default anchor. Returns null, with
// nothing added, when the label cannot be made.
felt::Label* GamesChartLayer::addLabel(const std::string& text, float x, float y, float fontSize, bool leftAligned) {
    felt::Label* label = felt::Label::createWithTTF(text, kFont, fontSize);
    if (!label) return nullptr;
    label->setTextColor(kTextColour);
    label->getContentSize();  // lays the glyphs out before the first draw
    if (leftAligned) label->setAnchorPoint({0, 0.5f});
    label->setPosition(x, y);
    panel_->addChild(label);
    return label;
}

// Adds a plain rectangle to panel_, with (x, y) as its lower left corner. The result is null when
// the layer cannot be created, so callers that keep the pointer have to check it.
felt::ColorLayer* GamesChartLayer::addBox(const felt::Color4B& colour, float x, float y, float width, float height) {
    felt::ColorLayer* box = felt::ColorLayer::create(colour, width, height);
    if (!box) return nullptr;
    box->setPosition(x, y);
    panel_->addChild(box);
    return box;
}

bool GamesChartLayer::init() {
    if (!PopupLayer::init()) return false;
    const bool japanese = language_ == felt::Language::JAPANESE;
    panel_ = felt::ui::Layout::create();
    panel_->setBackGroundImage("ui/bg2.png");
    panel_->setContentSize(kPanelSize);
    panel_->setPosition(20, 105);
    addChild(panel_);

    addLabel(caption(Caption::CHART_TITLE, japanese), kPanelSize.width / 2, 680, kTitleFontSize, false);

    const RecentGames& recent = *RecentGames::getInstance();
    const std::vector<RecentGames::Game>& games = recent.games();
    float longest = 0;
    for (const RecentGames::Game& game : games) longest = std::max(longest, game.seconds);
    // Rounds the longest time up to whole minutes: 130 s gives a scale of 180 s and exactly 120 s
    // stays 120. The floor of one minute also covers an empty list, where longest is 0, and so
    // keeps the division in heightOf from dividing by zero.
    scaleSeconds_ = std::max(60.0f, std::ceil(longest / 60.0f) * 60.0f);
    const auto heightOf = [this](float seconds) {
        // Maps seconds to points above the base line: on a 180 s scale, 90 s becomes 0.5 * 340 =
        // 170. The clamp keeps a result inside the chart whatever time comes in.
        return std::clamp(seconds / scaleSeconds_, 0.0f, 1.0f) * CHART_HEIGHT;
    };
    // Spans the slots of a full list, so the axis and the average line keep their length however
    // few games there are.
    const float chartWidth = SLOT_WIDTH * RecentGames::MAX_GAMES;

    // The scale: its top time over the left edge, the base line and a faint top line.
    addLabel(RankingUtil::getTimeStr(scaleSeconds_), CHART_LEFT, CHART_BOTTOM + CHART_HEIGHT + 18, kSmallFontSize,
             true);
    // The base line is 2 points thick and ends at CHART_BOTTOM, so the bars stand on it rather
    // than cover it.
    addBox(kAxisColour, CHART_LEFT - 2, CHART_BOTTOM - 2, chartWidth + 4, 2);
    addBox({90, 90, 90, 70}, CHART_LEFT - 2, CHART_BOTTOM + CHART_HEIGHT, chartWidth + 4, 1);

    const std::optional<float> best = recent.bestWinTime();
    int bestIndex = -1;
    for (std::size_t i = 0; i < games.size(); ++i) {
        const RecentGames::Game& game = games[i];
        // Only the first match is kept, so when several won games share the best time the leftmost
        // of them gets the mark.
        if (bestIndex < 0 && game.won && best && game.seconds == *best) bestIndex = static_cast<int>(i);
        // At least a sliver, so a game of no time still shows.
        const float height = std::max(2.0f, heightOf(game.seconds));
        // Centres the bar in its slot with a 1 point gap on either side: game 0 starts at x = 51,
        // game 3 at 50 + 30 + 1 = 81.
        const float x = CHART_LEFT + SLOT_WIDTH * static_cast<float>(i) + (SLOT_WIDTH - BAR_WIDTH) / 2;
        if (felt::ColorLayer* bar = addBox(game.won ? WON_COLOUR : LOST_COLOUR, x, CHART_BOTTOM, BAR_WIDTH, height))
            bars_.push_back(bar);
    }
    if (games.empty())
        addLabel(caption(Caption::CHART_NO_GAMES, japanese), kPanelSize.width / 2, CHART_BOTTOM + CHART_HEIGHT / 2,
                 kLegendFontSize, false);
    if (bestIndex >= 0) {
        const felt::ColorLayer* bar = bars_[static_cast<std::size_t>(bestIndex)];
        bestMark_ = addBox(BEST_COLOUR, bar->getPositionX() - 1, CHART_BOTTOM + bar->getContentSize().height + 4,
                           BAR_WIDTH + 2, BAR_WIDTH + 2);
    }
    // Without an average there is no line and averageLine_ stays null. The 1 point taken off
    // centres the 2 point line on the average's height.
    if (const std::optional<float> average = recent.averageWinTime())
        averageLine_ = addBox(AVERAGE_COLOUR, CHART_LEFT - 2, CHART_BOTTOM + heightOf(*average) - 1, chartWidth + 4, 2);

    addLegend(japanese, 215);

    // The deal of the day: the days won in a row and today's result.
    const DailyResults& daily = *DailyResults::getInstance();
    // Read once, so the streak and today's result below refer to the same day even if midnight
    // passes while the page is built.
    const CalendarDay today = CalendarDay::today();
    addLabel(formatted(caption(Caption::DAILY_STREAK, japanese), daily.streak(today), daily.bestStreak()),
             CHART_LEFT, 140, kLegendFontSize, true);
    const std::optional<DailyResults::Day> todays = daily.result(today);
    // A time appears only for a deal won today; a lost deal and one not played both show the
    // no-time caption.
    const std::string todayTime = todays && todays->won ? RankingUtil::getTimeStr(todays->seconds)
                                                        : caption(Caption::NO_TIME, japanese);
    addLabel(std::string(caption(Caption::DAILY_TODAY, japanese)) + todayTime, CHART_LEFT, 80, kLegendFontSize, true);

    if (felt::ui::Button* back = createButton(BACK_TAG, caption(Caption::BACK, japanese), kButtonFontSize)) {
        back->setTitleColor(kButtonTitleColour);
        back->setPosition(0.75f * kPanelSize.width, 80);
        panel_->addChild(back);
    }
    return true;
}

void GamesChartLayer::addLegend(bool japanese, float y) {
    // Two rows: the bars' colours, then the best time and the average with their values.
    const RecentGames& recent = *RecentGames::getInstance();
    // Gives the no-time caption for an empty value, so the legend keeps both entries before the
    // first win.
    const auto timeOr = [japanese](const std::optional<float>& seconds) {
        return seconds ? RankingUtil::getTimeStr(*seconds) : std::string(caption(Caption::NO_TIME, japanese));
    };
    float x = CHART_LEFT;
    // The 16 point swatch starts 8 below y, which centres it on its label, since left-aligned
    // labels are placed by their middle.
    addBox(WON_COLOUR, x, y - 8, 16, 16);
    addLabel(caption(Caption::CHART_WON, japanese), x + 24, y, kLegendFontSize, true);
    x += 170;
    addBox(LOST_COLOUR, x, y - 8, 16, 16);
    addLabel(caption(Caption::CHART_LOST, japanese), x + 24, y, kLegendFontSize, true);

    const float y2 = y - 36;
    x = CHART_LEFT;
    addBox(BEST_COLOUR, x, y2 - 8, 16, 16);
    addLabel(std::string(caption(Caption::CHART_BEST, japanese)) + " " + timeOr(recent.bestWinTime()), x + 24, y2,
             kLegendFontSize, true);
    x += 250;
    // The average's sample is a flat 20 by 3 strip instead of a square, to look like the line in
    // the chart.
    addBox(AVERAGE_COLOUR, x, y2 - 1, 20, 3);
    addLabel(std::string(caption(Caption::CHART_AVERAGE, japanese)) + " " + timeOr(recent.averageWinTime()), x + 28,
             y2, kLegendFontSize, true);
}

void GamesChartLayer::onButtonClicked(const int& tag) {
    // Removal can free the page, so nothing may touch its members after this call.
    if (tag == BACK_TAG) removeFromParentAndCleanup(true);
}
