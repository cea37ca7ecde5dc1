// The statistics' chart page: the last games (RecentGames) as bars, oldest on the left, each as high
// as its time on the clock, won games in the table's green and lost ones grey; the best winning time
// marked over its bar, the average winning time drawn as a line across the chart, and under the
// chart a legend and the deal of the day's streak. Drawn with colour layers and labels alone.
//
// Opened by the statistics dialog as its child (tag CHART_PAGE_TAG there); Back, or the back key
// through the statistics dialog, closes it. The figures are read once, when the page is built. Game
// thread only.
#pragma once

#include <vector>

#include "felt/core/Application.h"
#include "ui/PopupLayer.h"

namespace felt {
class ColorLayer;
class Label;
namespace ui {
class Layout;
}
}  // namespace felt

class GamesChartLayer : public PopupLayer {
public:
    static constexpr int BACK_TAG = 1;

    // The chart's place in the panel (points, from the panel's lower left corner): one slot of
    // SLOT_WIDTH per game of the 50, bars as high as their time over the scale's seconds.
    static constexpr float CHART_LEFT = 50;
    static constexpr float CHART_BOTTOM = 270;
    static constexpr float CHART_HEIGHT = 340;
    static constexpr float SLOT_WIDTH = 10;
    static constexpr float BAR_WIDTH = 8;
    // Colours: the table's green, a grey, the best time's gold and the average's line.
    static constexpr felt::Color4B WON_COLOUR{31, 110, 62, 255};
    static constexpr felt::Color4B LOST_COLOUR{158, 158, 158, 255};
    static constexpr felt::Color4B BEST_COLOUR{222, 170, 34, 255};
    static constexpr felt::Color4B AVERAGE_COLOUR{196, 72, 40, 255};

    static GamesChartLayer* create(const felt::Language& language);
    ~GamesChartLayer() override;

    bool init() override;
    void onButtonClicked(const int& tag) override;
    // Nothing of its own to close: the owner closes this page.
    bool closePopup() override { return false; }

    felt::ui::Layout* getPanel() const { return panel_; }
    // One bar per game, oldest first.
    const std::vector<felt::ColorLayer*>& getBars() const { return bars_; }
    // Null without a game won.
    felt::ColorLayer* getAverageLine() const { return averageLine_; }
    felt::ColorLayer* getBestMark() const { return bestMark_; }
    // The time at the top of the chart: whole minutes, at least one.
    float getScaleSeconds() const { return scaleSeconds_; }

protected:
    GamesChartLayer() = default;

private:
    using PopupLayer::init;
    felt::Label* addLabel(const std::string& text, float x, float y, float fontSize, bool leftAligned);
    felt::ColorLayer* addBox(const felt::Color4B& colour, float x, float y, float width, float height);
    void addLegend(bool japanese, float y);

    felt::Language language_ = felt::Language::ENGLISH;
    felt::ui::Layout* panel_ = nullptr;  // child
    std::vector<felt::ColorLayer*> bars_;  // children of panel_
    felt::ColorLayer* averageLine_ = nullptr;
    felt::ColorLayer* bestMark_ = nullptr;
    float scaleSeconds_ = 60;
};
