/*
 * Finds live scene nodes and world-space points for cards, named controls and dialog controls by
 * searching the scene tree at the moment of the call. Nothing is cached, so each lookup reflects
 * the tree as it stands, and the raw pointers returned carry no ownership. A card goes from its
 * sprite to a touch point; a dialog control is found by listing the open dialogs, collecting the
 * controls of the last one and matching tag and type. Both dialog steps classify nodes by their
 * dynamic type, so the order of those type tests is part of the behaviour.
 */
#include "desktop/automation/TableTargets.h"

#include <algorithm>
#include <cmath>

#include "app/HostCallbacks.h"
#include "cards/CardSprite.h"
#include "felt/core/Director.h"
#include "felt/scene/ColorLayer.h"
#include "felt/ui/Button.h"
#include "felt/ui/CheckBox.h"
#include "felt/ui/ListView.h"
#include "felt/ui/Slider.h"
#include "scene/MainScene.h"
#include "stock/Deck.h"
#include "tableau/Pyramid.h"
#include "ui/GamesChartLayer.h"
#include "ui/CreatePhotoCard.h"
#include "ui/HelpLayer.h"
#include "ui/MenuIconText.h"
#include "ui/MsgDlg.h"
#include "ui/NoticePopup.h"
#include "ui/NoWayBackNotice.h"
#include "ui/SaveErrorPopup.h"
#include "ui/SettingLayer.h"
#include "ui/StatisticsLayer.h"
#include "ui/ThemeLayer.h"

namespace automation {

using felt::Node;
using felt::Rect;
using felt::Vec2;

MainScene* TableTargets::runningGame() {
    return MainScene::running();
}

Vec2 TableTargets::centre(const Node* node) {
    const felt::Size size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

Rect TableTargets::worldRect(const Node* node) {
    const felt::Size size = node->getContentSize();
    // All four corners are transformed because a rotated node's extremes need not be its
    // bottom-left and top-right corners: a 10 by 20 node turned a quarter gives a box 20 wide and
    // 10 high.
    const Vec2 corners[] = {node->convertToWorldSpace(Vec2(0, 0)),
                            node->convertToWorldSpace(Vec2(size.width, 0)),
                            node->convertToWorldSpace(Vec2(0, size.height)),
                            node->convertToWorldSpace(Vec2(size.width, size.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// The walk starts at the node itself and ends above the root. A null node never enters the loop
// and so counts as shown.
bool TableTargets::isShown(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// The pyramid is searched before the waste. A pyramid place must hold a sprite and still be valid
// to match, so a sprite left at an invalid place is passed over.
CardSprite* TableTargets::tableCard(MainScene* game, const Card& card) {
    if (!game) return nullptr;
    if (const Pyramid* pyramid = game->getPyramid())
        for (const ClomunCards& row : pyramid->getRows())
            for (int i = 0; i < row.size(); ++i)
                if (CardSprite* sprite = row.getSprite(i);
                    sprite && row.isValid(i) && sprite->getCard()->isSame(card))
                    return sprite;
    if (const Deck* deck = game->getDeck())
        for (CardSprite* sprite : {deck->getCard1(), deck->getCard2()})
            if (sprite && sprite->getCard()->isSame(card)) return sprite;
    return nullptr;
}

std::optional<Vec2> TableTargets::cardPoint(MainScene* game, const Card& card) {
    CardSprite* sprite = tableCard(game, card);
    if (!sprite) return std::nullopt;
    const Vec2 middle = centre(sprite);
    const Pyramid* pyramid = game->getPyramid();
    if (!pyramid) return middle;
    for (const auto& active : pyramid->getActiveCards())
        if (active->sprite == sprite) return middle;
    // A covered pyramid card: find its place, then the top edge of the cards lying on it.
    const auto& rows = pyramid->getRows();
    // Writing the bound as y + 1 keeps the unsigned arithmetic from wrapping when there are no
    // rows. The last row is left out since no row lies over it; its cards, like waste cards, fall
    // through to the centre.
    for (std::size_t y = 0; y + 1 < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x) {
            if (rows[y].getSprite(x) != sprite) continue;
            const Rect own = worldRect(sprite);
            // Starting from the card's own bottom edge means that absent covers leave the whole
            // height free, which gives the centre again.
            float coverTop = own.getMinY();
            // The card at place x is overlapped by places x and x + 1 of the next row: place 2 is
            // covered by 2 and 3. The higher of their top edges bounds the visible strip.
            for (int k : {x, x + 1})
                if (CardSprite* cover = rows[y + 1].getSprite(k))
                    coverTop = std::max(coverTop, worldRect(cover).getMaxY());
            // Covers reaching the card's top leave no strip to aim at, so the centre is the
            // fallback.
            if (coverTop >= own.getMaxY()) return middle;
            // World y grows upward: a card from 100 to 180 with covers up to 150 is touched at
            // 165.
            return Vec2(middle.x, (coverTop + own.getMaxY()) / 2);
        }
    return middle;
}

Node* TableTargets::control(MainScene* game, std::string_view name) {
    if (!game) return nullptr;
    if (name == "undo") return game->getUndoMenu();
    if (name == "hint") return game->getHintMenu();
    if (name == "draw") return game->getDrawMenuItem();
    if (name == "pause") return game->getPauseBtn();
    // The other menu buttons are not kept by the scene: they are the bar's buttons centred at 10 %
    // (settings), 30 % (themes) and 90 % (new) of the width.
    float share = 0;
    if (name == "settings")
        share = 0.1f;
    else if (name == "themes")
        share = 0.3f;
    else if (name == "new")
        share = 0.9f;
    else
        return nullptr;
    // On a width of 640, "new" looks near x = 576. A button centred at 560 is 16 away and
    // accepted; if only one at 192 existed, it would be 384 away and the result null.
    const float wanted = felt::Director::getInstance()->getWinSize().width * share;
    Node* best = nullptr;
    float bestDistance = 0;
    for (Node* child : game->getChildren()) {
        // Both the z-order and the layer type must match, so other children at the bar's depth are
        // not searched.
        if (child->getLocalZOrder() != MainScene::MENU_BAR_Z || !dynamic_cast<felt::ColorLayer*>(child))
            continue;
        for (Node* item : child->getChildren()) {
            if (!dynamic_cast<MenuIconText*>(item)) continue;
            const float distance = std::fabs(centre(item).x - wanted);
            if (!best || distance < bestDistance) {
                best = item;
                bestDistance = distance;
            }
        }
    }
    // Nothing near the place (a button that failed to build) is not that button.
    return best && bestDistance < 32 ? best : nullptr;
}

// PopupLayer is tested last, because a more specific dialog derived from it would otherwise be
// reported as "popup". A null node matches nothing and gives the empty string.
std::string TableTargets::dialogKind(const Node* node) {
    if (dynamic_cast<const SettingLayer*>(node)) return "settings";
    if (dynamic_cast<const ThemeLayer*>(node)) return "themes";
    if (dynamic_cast<const StatisticsLayer*>(node)) return "statistics";
    if (dynamic_cast<const MsgDlg*>(node)) return "message";
    if (dynamic_cast<const HelpLayer*>(node)) return "help";
    if (dynamic_cast<const CreatePhotoCard*>(node)) return "photo-card";
    if (dynamic_cast<const SaveErrorPopup*>(node)) return "save-error";
    if (dynamic_cast<const NoticePopup*>(node)) return "notice";
    if (dynamic_cast<const NoWayBackNotice*>(node)) return "no-way-back";
    if (dynamic_cast<const GamesChartLayer*>(node)) return "chart";
    if (dynamic_cast<const PopupLayer*>(node)) return "popup";
    return {};
}

namespace {

// Each dialog is added before its own subtree is searched, which puts a nested dialog after its
// parent; dialogControl relies on this to take the last as topmost. Plain nodes are descended into
// as well.
void collectDialogs(Node* node, std::vector<Node*>& out) {
    for (Node* child : node->getChildren()) {
        if (!TableTargets::dialogKind(child).empty()) out.push_back(child);
        collectDialogs(child, out);
    }
}

// Only children are tested for being dialogs, so the dialog passed in is searched itself. Skipping
// a nested one drops its whole subtree, while a control's own children are still searched.
void collectControls(Node* node, std::vector<Node*>& out) {
    for (Node* child : node->getChildren()) {
        if (!TableTargets::dialogKind(child).empty()) continue;  // a dialog of its own
        if (!TableTargets::controlType(child).empty()) out.push_back(child);
        collectControls(child, out);
    }
}

}  // namespace

std::vector<Node*> TableTargets::dialogs(MainScene* game) {
    std::vector<Node*> out;
    if (game) collectDialogs(game, out);
    return out;
}

std::vector<Node*> TableTargets::dialogControls(Node* dialog) {
    std::vector<Node*> out;
    if (dialog) collectControls(dialog, out);
    return out;
}

// The general widget test comes last so that the specific kinds keep their names. Only "row"
// depends on touch being enabled; a button with touch disabled is still a "button".
std::string TableTargets::controlType(const Node* node) {
    if (dynamic_cast<const felt::ui::Button*>(node)) return "button";
    if (dynamic_cast<const felt::ui::CheckBox*>(node)) return "checkbox";
    if (dynamic_cast<const felt::ui::Slider*>(node)) return "slider";
    if (dynamic_cast<const ThemeLayer::ItemSprite*>(node)) return "item";
    // A scrolling list is the container of the controls, not one of them.
    if (auto* widget = dynamic_cast<const felt::ui::Widget*>(node);
        widget && widget->isTouchEnabled() && !dynamic_cast<const felt::ui::ListView*>(node))
        return "row";
    return {};
}

Node* TableTargets::dialogControl(MainScene* game, int tag, std::string_view type) {
    const std::vector<Node*> open = dialogs(game);
    if (open.empty()) return nullptr;
    // Dialogs are collected in drawing order (children sorted by z-order, a dialog before the ones
    // opened inside it): the last one is on top.
    const std::vector<Node*> controls = dialogControls(open.back());
    static const char* const order[] = {"button", "checkbox", "slider", "item", "row"};
    // Type outranks drawing order: a button with tag 5 is chosen over a slider with tag 5 drawn
    // earlier. Within one type the first drawn wins, and an unknown type skips every round and
    // yields null.
    for (const char* kind : order) {
        if (!type.empty() && type != kind) continue;
        for (Node* node : controls)
            if (node->getTag() == tag && controlType(node) == kind) return node;
    }
    return nullptr;
}

}  // namespace automation
