// Where a script touches the running game: the game layer of the running scene, the point of a card
// on the table, the named controls of the menu bar, the stock and the top bar, and the controls of
// the open dialogs. Points are design points (world space of the scene, origin bottom left).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/Card.h"
#include "felt/base/Geometry.h"

namespace felt {
class Node;
}
class CardSprite;
class MainScene;

namespace automation {

class TableTargets {
public:
    // The running scene's child with tag 1 when it is the game layer, else null.
    static MainScene* runningGame();

    // The sprite showing `card` on the table: a pyramid place or one of the two shown waste cards.
    static CardSprite* tableCard(MainScene* game, const Card& card);
    // Where a finger touches that card: the centre of an uncovered or waste card; for a covered card
    // the middle of its strip that the cards below it leave visible. None when it is not on the table.
    static std::optional<felt::Vec2> cardPoint(MainScene* game, const Card& card);

    // "undo", "hint", "new", "settings", "themes" (the menu bar), "draw" (the stock's button), "pause"
    // (the top bar). Null when the scene has no such control.
    static felt::Node* control(MainScene* game, std::string_view name);

    // The dialogs open over the table, bottom first (a dialog opened by another comes after it).
    static std::vector<felt::Node*> dialogs(MainScene* game);
    // The controls of one dialog, in drawing order, without those of dialogs opened inside it.
    static std::vector<felt::Node*> dialogControls(felt::Node* dialog);
    // The control with `tag` in the topmost dialog, of `type` when one is given, else the first by
    // type in the order button, checkbox, slider, item, row. Null when there is no dialog or no such
    // control.
    static felt::Node* dialogControl(MainScene* game, int tag, std::string_view type = {});
    // "button", "checkbox", "slider", "item" (a theme choice), "row" (another widget that takes
    // touches, such as a link row), or empty when `node` is not a control.
    static std::string controlType(const felt::Node* node);
    // "settings", "themes", "statistics", "message", "photo-card", "save-error", "popup", or empty
    // when `node` is not a dialog.
    static std::string dialogKind(const felt::Node* node);

    // The centre of a node's content rectangle, and that rectangle's bounds, in world space.
    static felt::Vec2 centre(const felt::Node* node);
    static felt::Rect worldRect(const felt::Node* node);
    // The node and every ancestor are visible.
    static bool isShown(const felt::Node* node);
};

}  // namespace automation
