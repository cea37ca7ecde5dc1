// The dialog fixture for the statistics dialog: best times read from the fresh directory before and
// after each test, the dialog opened on the table, its labels found by place and its buttons by tag.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "felt/core/Application.h"
#include "felt/scene/Label.h"
#include "felt/ui/Button.h"
#include "felt/ui/Layout.h"
#include "game/ui/DialogFixture.h"
#include "store/RankingUtil.h"
#include "ui/StatisticsLayer.h"

namespace dialogtest {

class StatisticsFixture : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        RankingUtil::getInstance()->loadData();  // the fresh directory's (empty) best times
    }
    void TearDown() override {
        DialogFixture::TearDown();
        RankingUtil::getInstance()->loadData();
    }

    StatisticsLayer* open(felt::Language language = felt::Language::ENGLISH) {
        StatisticsLayer* layer = StatisticsLayer::create(language);
        EXPECT_NE(layer, nullptr);
        table->addChild(layer, 103, 103);
        return layer;
    }
    // The texts of the labels right under `parent`, by their (x, y) centre.
    static std::map<std::pair<int, int>, std::string> labelsByPlace(felt::Node* parent) {
        std::map<std::pair<int, int>, std::string> out;
        for (felt::Node* child : parent->getChildren())
            if (auto* label = dynamic_cast<felt::Label*>(child))
                out[{static_cast<int>(label->getPositionX()), static_cast<int>(label->getPositionY())}] =
                    label->getString();
        return out;
    }
    felt::ui::Button* button(StatisticsLayer* layer, int tag) {
        return findTagged<felt::ui::Button>(layer->getPanel(), tag);
    }
};

}  // namespace dialogtest
