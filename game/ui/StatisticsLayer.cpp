/*
 * Builds a dialog of clear times and game counters once, in init, and lets the player reset them
 * or open a chart page. init fills panel_ with labels and then calls addExtraFigures, which needs
 * panel_ to exist. onButtonClicked opens the reset question or the chart page as a tagged child of
 * the dialog, and closePopup finds them by the same tags. The question's OK runs resetStatistics,
 * which clears the stores and removes the dialog instead of redrawing its figures.
 */
#include "ui/StatisticsLayer.h"

#include <cstdio>
#include <optional>

#include "felt/io/KeyValueStore.h"
#include "felt/scene/Label.h"
#include "felt/ui/Button.h"
#include "felt/ui/Layout.h"
#include "store/DailyResults.h"
#include "store/RankingUtil.h"
#include "store/RecentGames.h"
#include "store/WinStatistics.h"
#include "ui/Captions.h"
#include "ui/GamesChartLayer.h"
#include "ui/MsgDlg.h"

namespace {
const char* const kFont = "fonts/NotoSansMonoCJKjp-Regular.otf";
constexpr felt::Color4B kTextColour{53, 53, 53, 255};
constexpr felt::Color3B kButtonTitleColour{51, 105, 30};
constexpr felt::Size kPanelSize{600, 750};
constexpr int kFontSize = 36;
constexpr int kButtonFontSize = 38;
constexpr int kQuestionZ = 103;

// 24 bytes hold the longest 64-bit value: 19 digits, a minus sign and the terminating zero take
// 21.
std::string integerText(long long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%lld", value);
    return text;
}
}  // namespace

// init picks its captions by language, so the field is set before createAutoreleased receives the
// layer.
StatisticsLayer* StatisticsLayer::create(const felt::Language& language) {
    auto* layer = new StatisticsLayer;
    layer->language = language;
    return felt::createAutoreleased(layer);
}

StatisticsLayer::~StatisticsLayer() = default;

bool StatisticsLayer::init() {
    if (!PopupLayer::init()) return false;
    const bool japanese = language == felt::Language::JAPANESE;

    panel_ = felt::ui::Layout::create();
    panel_->setBackGroundImage("ui/bg2.png");
    panel_->setContentSize(kPanelSize);
    panel_->setPosition(20, 105);
    addChild(panel_);

    // For the 600 x 750 panel this gives x1 = 165, x2 = 345 and top = 670, all in the panel's own
    // coordinates.
    const float W = kPanelSize.width;
    const float H = kPanelSize.height;
    const int x1 = static_cast<int>(0.2f * W + 45);
    const int x2 = static_cast<int>(0.5f * W + 45);
    const int top = static_cast<int>(H - 60 - 20);

    RankingUtil* ranking = RankingUtil::getInstance();
    // Row 0 lies at 620 and each further one 50 lower, so five rows end at 420, above the average
    // time at 355.
    for (int i = 0; i < RankingUtil::MAX_RANKS; ++i) {
        const int y = top - 50 * i - 50;
        // getRankingStr is given the place counted from 1, getDataStr the index counted from 0.
        createLabel(panel_, RankingUtil::getRankingStr(language, i + 1), x1, y, kFontSize);
        createLabel(panel_, ranking->getDataStr(language, i, false), x2, y, kFontSize);
    }

    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    createLabel(panel_, caption(Caption::TOTAL_GAMES, japanese), x1, top - 380, kFontSize);
    createLabel(panel_, integerText(WinStatistics::getGamesPlayed(&store)), x2, top - 380, kFontSize);
    createLabel(panel_, caption(Caption::GAMES_WON, japanese), x1, top - 380 - 60, kFontSize);
    createLabel(panel_, integerText(store.getInt("clearCntKey", 0)), x2, top - 380 - 60, kFontSize);
    addExtraFigures(x1, x2, top);

    struct ButtonSpec {
        int tag;
        Caption text;
        float x;
    };
    for (const ButtonSpec& spec : {ButtonSpec{RESET_TAG, Caption::RESET, 0.25f * W},
                                   ButtonSpec{CLOSE_TAG, Caption::CLOSE, 0.75f * W},
                                   ButtonSpec{CHART_TAG, Caption::CHART, 0.5f * W}}) {
        if (felt::ui::Button* button =
                createButton(spec.tag, caption(spec.text, japanese), kButtonFontSize)) {
            button->setTitleColor(kButtonTitleColour);
            button->setPosition(spec.x, 80);
            // The buttons go into panel_ because their tags 1 and 2 are also QUESTION_TAG and
            // CHART_PAGE_TAG, which closePopup and onButtonClicked look up among the dialog's own
            // children.
            panel_->addChild(button);
        }
    }
    return true;
}

void StatisticsLayer::addExtraFigures(int x1, int x2, int top) {
    // A group of its own, so the panel's own labels stay as they were; the average time sits under
    // the best times, the win rate beside the games won, the streaks under them.
    const bool japanese = language == felt::Language::JAPANESE;
    auto* group = felt::ui::Layout::create();
    // No position is set and the size is the panel's, so x1, x2 and top mean the same places here
    // as in init.
    group->setContentSize(kPanelSize);
    panel_->addChild(group);
    const int x3 = static_cast<int>(0.8f * kPanelSize.width + 20);
    const std::optional<float> average = WinStatistics::getAverageWinTime();
    const std::optional<int> rate = WinStatistics::getWinRatePercent();
    createLabel(group, caption(Caption::AVERAGE_TIME, japanese), x1, top - 315, kFontSize);
    createLabel(group, average ? RankingUtil::getTimeStr(*average) : caption(Caption::NO_TIME, japanese), x2,
                top - 315, kFontSize);
    // A rate of 40 shows as (40%); without a rate the text is (--%).
    createLabel(group, "(" + (rate ? integerText(*rate) : std::string("--")) + "%)", x3, top - 380 - 60, kFontSize);
    createLabel(group, caption(Caption::STREAK, japanese), x1, top - 380 - 120, kFontSize);
    createLabel(group, integerText(WinStatistics::getStreak()), x2, top - 380 - 120, kFontSize);
    createLabel(group,
                std::string(caption(Caption::BEST_STREAK, japanese)) + " " +
                    integerText(WinStatistics::getBestStreak()),
                x3, top - 380 - 120, kFontSize);
    extras_ = group;
}

void StatisticsLayer::createLabel(felt::ui::Layout* layout, const std::string& text, const int& x,
                                  const int& y, const int& fontSize) {
    felt::Label* label = felt::Label::createWithTTF(text, kFont, static_cast<float>(fontSize));
    // A label that could not be made is skipped, so one missing text does not stop the rest of the
    // panel.
    if (!label || !layout) return;
    label->setTextColor(kTextColour);
    label->getContentSize();  // lays the glyphs out before the first draw
    label->setPosition(static_cast<float>(x), static_cast<float>(y));
    layout->addChild(label);
}

// Takes away one child per call: with the question over the chart page, the first call closes the
// question, the second the page, and the third answers false.
bool StatisticsLayer::closePopup() {
    // The question is asked over the figures, so it goes first; then the chart page.
    felt::Node* open = getChildByTag(QUESTION_TAG);
    if (!open) open = getChildByTag(CHART_PAGE_TAG);
    if (!open) return false;
    open->removeFromParentAndCleanup(true);
    return true;
}

void StatisticsLayer::onButtonClicked(const int& tag) {
    if (tag == RESET_TAG) {
        // A second Reset while the question is open replaces nothing: one question at a time.
        if (getChildByTag(QUESTION_TAG)) return;
        // The question is this dialog's child, so this dialog outlives every call of its OK.
        MsgDlg* question =
            MsgDlg::create(language, caption(Caption::RESET_STATISTICS, language == felt::Language::JAPANESE),
                           [this] { resetStatistics(); });
        if (!question) return;
        addChild(question, kQuestionZ, QUESTION_TAG);
    } else if (tag == CLOSE_TAG) {
        removeFromParentAndCleanup(true);
    } else if (tag == CHART_TAG) {
        // The page is neither opened twice nor put over an open question.
        if (getChildByTag(CHART_PAGE_TAG) || getChildByTag(QUESTION_TAG)) return;
        if (GamesChartLayer* page = GamesChartLayer::create(language)) addChild(page, kQuestionZ, CHART_PAGE_TAG);
    }
}

void StatisticsLayer::resetStatistics() {
    // Keeps the dialog alive to the end of this method, since the removal below may drop the last
    // other reference to it.
    felt::RefPtr<StatisticsLayer> self(this);
    RankingUtil::getInstance()->reset();
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    {
        // The batch lives only to the closing brace, so it is over before the two other stores are
        // reset.
        const felt::KeyValueStore::Batch together(store);  // the six counters in one write
        store.setInt("playCntKey", 0);
        store.setInt("clearCntKey", 0);
        WinStatistics::reset();
    }
    // The chart's games and the days' results are statistics too.
    RecentGames::getInstance()->reset();
    DailyResults::getInstance()->reset();
    removeFromParentAndCleanup(true);
}
