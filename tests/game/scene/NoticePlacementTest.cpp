// Where the game's own notices lie on the real table: in the free strip between the pyramid and the
// stock row, over no card and no button at any card size, under a dialog that opens with them; and
// over the settings, where "Deal code copied" leaves the Close bar free and lets a touch through to
// the list beneath it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "felt/backend/HeadlessView.h"
#include "felt/io/KeyValueStore.h"
#include "felt/ui/CheckBox.h"
#include "felt/ui/ListView.h"
#include "felt/ui/Widget.h"
#include "game/scene/SceneFixture.h"
#include "ui/NoWayBackNotice.h"
#include "ui/NoticePopup.h"
#include "ui/SettingLayer.h"

using scenetest::packDeal;

namespace {

class NoticePlacementTest : public scenetest::SceneFixture {
protected:
    // What a notice must not lie on: every card, widget and stock-area picture shown under `root`,
    // named, with its box in world points. Nodes inside `skip` (the notice itself) are left out.
    static void collect(const felt::Node* root, const felt::Node* skip, std::vector<std::pair<std::string, felt::Rect>>& out) {
        for (const felt::Node* child : root->getChildren()) {
            if (child == skip || !child->isVisible()) continue;
            if (auto* card = dynamic_cast<const CardSprite*>(child)) {
                out.emplace_back("card " + scenetest::faceName(*card->getCard()), card->getWorldBoundingBox());
            } else if (dynamic_cast<const felt::ui::Widget*>(child) && !dynamic_cast<const felt::ui::ListView*>(child)) {
                out.emplace_back("widget tag " + std::to_string(child->getTag()), child->getWorldBoundingBox());
            }
            collect(child, skip, out);
        }
    }
    std::vector<std::pair<std::string, felt::Rect>> tableControls(const felt::Node* skip) const {
        std::vector<std::pair<std::string, felt::Rect>> out;
        collect(game, skip, out);
        const std::vector<const felt::Node*> stockArea = {game->getStackCards(), game->getStackCardBack1(),
                                                          game->getStackCardBack2(),
                                                          game->getChildByTag(MainScene::STACK_NUM_TAG)};
        for (const felt::Node* stock : stockArea)
            if (stock) out.emplace_back("stock area", stock->getWorldBoundingBox());
        return out;
    }
    // The notice hides nothing of the table.
    void expectHidesNothing(const TimedNotice* notice) const {
        ASSERT_NE(notice->getPanel(), nullptr);
        const felt::Rect band = notice->getPanel()->getWorldBoundingBox();
        EXPECT_GE(band.getMinY(), 0);
        EXPECT_LE(band.getMaxY(), 960);
        const auto controls = tableControls(notice);
        EXPECT_GT(controls.size(), 30u);
        for (const auto& [name, box] : controls)
            EXPECT_FALSE(box.intersectsRect(band)) << name << " lies under the notice";
    }
    felt::Image picture() { return static_cast<felt::HeadlessView*>(view())->capture(); }
};

TEST_F(NoticePlacementTest, TheNoticesHideNoCardAndNoButtonAtAnyCardSize) {
    for (const float scale : {0.7f, 0.97f, 1.0f}) {
        SCOPED_TRACE(scale);
        felt::KeyValueStore::shared().setFloat("card_s_x_Key", scale);
        felt::KeyValueStore::shared().setFloat("card_s_y_Key", scale);
        start(packDeal());
        // Both waste places filled, as they are for most of a game.
        tapDraw();
        idle();
        tapDraw();
        idle();
        ASSERT_NE(game->getDeck()->getCard2(), nullptr);

        NoWayBackNotice* lost = NoWayBackNotice::create(felt::Language::ENGLISH, 12);
        game->addChild(lost, NoWayBackNotice::Z_ORDER, NoWayBackNotice::TAG);
        expectHidesNothing(lost);
        if (scale == 0.97f) shoot("no_way_back_on_the_table.png");
        NoticePopup* notice = NoticePopup::create("The deal code could not be copied");
        game->addChild(notice, NoticePopup::Z_ORDER);
        expectHidesNothing(notice);
        if (scale == 0.97f) shoot("notices_on_the_table.png");

        // Undo under the no-way-back notice's eyes: the menu bar takes the tap.
        const std::size_t moves = game->historyRef().size();
        tapUndo();
        idle();
        EXPECT_EQ(game->historyRef().size(), moves - 1);
    }
}

TEST_F(NoticePlacementTest, ADialogOpenedWithTheNoWayBackNoticeLiesOverIt) {
    // The dead end's dialog comes at the end of the last move; the check's notice may follow it.
    start(packDeal());
    game->dispGameOver();
    idle();
    MsgDlg* dialog = messageDialog();
    ASSERT_NE(dialog, nullptr);
    felt::Node* cancel = dialog->getPanel()->getChildByTag(1);
    ASSERT_NE(cancel, nullptr);
    const felt::Rect button = cancel->getWorldBoundingBox();
    const felt::Image alone = picture();

    NoWayBackNotice* lost = NoWayBackNotice::create(felt::Language::ENGLISH, 3);
    game->addChild(lost, NoWayBackNotice::Z_ORDER, NoWayBackNotice::TAG);
    ASSERT_TRUE(lost->getPanel()->getWorldBoundingBox().intersectsRect(button))
        << "the case to show: the band runs under the dialog's Cancel";
    const felt::Image both = picture();
    // The button looks as it did without the notice (the panel's image lets 1 % through).
    int differ = 0;
    for (int y = static_cast<int>(button.getMinY()) + 1; y < static_cast<int>(button.getMaxY()); ++y)
        for (int x = static_cast<int>(button.getMinX()) + 1; x < static_cast<int>(button.getMaxX()); ++x) {
            const felt::Color4B a = alone.pixelAt(x, alone.height - 1 - y), b = both.pixelAt(x, both.height - 1 - y);
            const int change = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            differ += change > 8 ? 1 : 0;
        }
    EXPECT_EQ(differ, 0);

    tap(centreOf(cancel));
    EXPECT_EQ(messageDialog(), nullptr) << "Cancel took the tap";
}

TEST_F(NoticePlacementTest, DealCodeCopiedLeavesCloseFreeAndPassesTouchesToTheList) {
    start(packDeal());
    game->onSettingsCommand();
    idle();
    auto* settings = dynamic_cast<SettingLayer*>(game->getChildByTag(MainScene::SETTING_LAYER_TAG));
    ASSERT_NE(settings, nullptr);
    felt::ui::ListView* list = settings->getList();
    auto copyRow = [&] {
        felt::Node* row = nullptr;
        for (felt::ui::Widget* item : list->getItems())
            if (item->getTag() == SettingLayer::COPY_DEAL_CODE) row = item;
        return row;
    };
    auto notice = [&]() -> NoticePopup* {
        for (felt::Node* child : game->getChildren())
            if (auto* found = dynamic_cast<NoticePopup*>(child)) return found;
        return nullptr;
    };
    auto copy = [&] {
        ASSERT_NE(copyRow(), nullptr);
        reveal(list, copyRow());
        frames(1);
        tap(centreOf(copyRow()));
        ASSERT_NE(notice(), nullptr) << "the row's notice";
    };

    // A switch of the list lies under the notice: a tap there flips it, and the notice goes.
    copy();
    const felt::Rect band = notice()->getPanel()->getWorldBoundingBox();
    auto* flip = findTagged<felt::ui::CheckBox>(settings, SettingLayer::CARD_FLIP);
    ASSERT_NE(flip, nullptr);
    list->jumpToOffset(list->getScrollOffset() + band.getMidY() - centreOf(flip).y);
    frames(1);
    ASSERT_TRUE(flip->getWorldBoundingBox().intersectsRect(band));
    const bool wasFlipping = flip->isSelected();
    tap({centreOf(flip).x, band.getMidY()});
    EXPECT_NE(flip->isSelected(), wasFlipping);
    EXPECT_EQ(notice(), nullptr);

    // The bar's buttons lie clear of it, and Close closes the settings at once.
    copy();
    shoot("deal_code_copied.png");
    auto* close = findTagged<felt::ui::Button>(settings, SettingLayer::CLOSE_TAG);
    ASSERT_NE(close, nullptr);
    for (int tag : {SettingLayer::STATISTICS_TAG, SettingLayer::SHARE_TAG, SettingLayer::CLOSE_TAG})
        EXPECT_FALSE(findTagged<felt::ui::Button>(settings, tag)->getWorldBoundingBox().intersectsRect(
            notice()->getPanel()->getWorldBoundingBox()))
            << tag;
    tap(centreOf(close));
    frames(2);  // (not idle: that would wait for the notice's own timer)
    EXPECT_EQ(game->getChildByTag(MainScene::SETTING_LAYER_TAG), nullptr);
    // The notice outlives the dialog, on the table, where it hides nothing.
    ASSERT_NE(notice(), nullptr);
    expectHidesNothing(notice());
}

}  // namespace
