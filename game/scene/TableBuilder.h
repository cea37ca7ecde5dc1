// The parts of the table around the cards, built for the game scene: the background picture, the top
// bar with the clock and the pause button, the bottom menu bar with its five commands, and the stock
// area (the two card slots, the stock pile, its counter badge and the draw button); and the card-back
// statics of the card sprites. Each function makes its nodes (autoreleased, not yet added) and hands
// them back; the scene adds them with its z-orders and tags and keeps the ones it refers to.
//
// Positions are in points of the design resolution. Game thread only.
#pragma once

#include <functional>

#include "store/Settings.h"

namespace felt {
class KeyValueStore;
class Label;
class Node;
class Sprite;
namespace ui {
class Button;
}
}  // namespace felt

class MenuIconText;
class VeilLayer;

class TableBuilder {
public:
    TableBuilder() = delete;

    // The background of `type` (a preset picture, a colour, or the picked photo), centred on the
    // visible area; a picture that cannot be read leaves a sprite without one.
    static felt::Sprite* background(Settings::BgType type, felt::KeyValueStore& store);
    // Shows the background of `type` on an existing background sprite; `reload` reads the photo
    // again (it was replaced on disk under the same name).
    static void showBackground(felt::Sprite& background, Settings::BgType type, felt::KeyValueStore& store,
                               bool reload);

    struct TopBar {
        VeilLayer* bar = nullptr;  // 70 points high across the top
        felt::Label* clock = nullptr;
        felt::ui::Button* pause = nullptr;  // starts disabled
    };
    static TopBar topBar(bool japanese, float time, std::function<void()> onPause);

    struct MenuCommands {
        std::function<void()> undo, hint, newGame, settings, themes;
    };
    struct MenuBar {
        VeilLayer* bar = nullptr;      // 86 points high across the bottom
        MenuIconText* undo = nullptr;  // starts disabled
        MenuIconText* hint = nullptr;
    };
    // A command whose icon cannot be made is left out.
    static MenuBar menuBar(bool japanese, MenuCommands commands);

    // In the order the scene adds them (which is their drawing order).
    struct StockArea {
        felt::Sprite* slotRight = nullptr;  // the second waste place
        felt::Sprite* badge = nullptr;      // the counter's background
        felt::Label* count = nullptr;       // on the badge
        felt::Sprite* slotLeft = nullptr;   // under the stock pile and the top waste place
        felt::ui::Button* draw = nullptr;
        felt::Sprite* pile = nullptr;  // the stock's card back
    };
    // Made from the card sprites' current card back and scale; laid out by the scene.
    static StockArea stockArea(std::function<void()> onDraw);

    // Sets the card sprites' card back and scale: the made card back of `cardBack` (a colour or a
    // photo) when its file can be read, the preset otherwise; a made card back that is gone resets
    // the stored choice to the first preset.
    static void applyCardBack(Settings::BgType cardBack, float scaleX, float scaleY,
                              felt::KeyValueStore& store);
};
