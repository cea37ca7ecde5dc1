// The statistics dialog: the five best clear times, games played and games won, and a reset of all
// of them after a confirmation; its Chart button opens the page of the last games (GamesChartLayer). Opened by the settings dialog as its child (tag 103). The values are
// read once, when the dialog is built.
#pragma once

#include <string>

#include "felt/core/Application.h"
#include "ui/PopupLayer.h"

namespace felt::ui {
class Layout;
}

class StatisticsLayer : public PopupLayer {
public:
    static constexpr int RESET_TAG = 1;
    static constexpr int CLOSE_TAG = 2;
    // The open reset question is this dialog's child with this tag.
    static constexpr int QUESTION_TAG = 1;
    // The chart of the last games: the button beside Reset, and the page it opens (a child).
    static constexpr int CHART_TAG = 3;
    static constexpr int CHART_PAGE_TAG = 2;

    static StatisticsLayer* create(const felt::Language& language);
    ~StatisticsLayer() override;

    bool init() override;
    // Closes an open reset question or chart page (true), or answers false: the owner closes this
    // dialog.
    bool closePopup() override;
    void onButtonClicked(const int& tag) override;

    // One text of the panel, centred at (x, y) in it.
    void createLabel(felt::ui::Layout* layout, const std::string& text, const int& x, const int& y,
                     const int& fontSize);

    felt::ui::Layout* getPanel() const { return panel_; }
    // The panel's group of the win rate, the streaks and the average winning time.
    felt::ui::Layout* getExtraFigures() const { return extras_; }

protected:
    StatisticsLayer() = default;

private:
    using PopupLayer::init;
    // The reset question's OK: best times and counters to zero, then the dialog goes.
    void resetStatistics();
    // Adds the group of extra figures to the panel, in its columns x1, x2 and below its top line.
    void addExtraFigures(int x1, int x2, int top);

    felt::Language language = felt::Language::ENGLISH;
    felt::ui::Layout* panel_ = nullptr;  // child
    felt::ui::Layout* extras_ = nullptr;  // child of panel_
};
