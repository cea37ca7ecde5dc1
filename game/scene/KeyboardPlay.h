// Play without a mouse. A focus ring lies over one open card (an uncovered pyramid card, a shown waste
// card) or the draw button; the arrow keys move it to the nearest open card in that direction, Tab
// and Shift+Tab go round them in reading order, and Enter or Space taps what it is on. The tap is a
// touch like a finger's, delivered through the event dispatcher, so the scene's own touch handling
// plays it by the same rules. While partners are highlighted the ring moves among them (and the
// selected card, which ends the selection) and Enter chooses. D draws, U or Ctrl+Z undoes, H hints,
// B presses "Take me back" while the no-way-back notice offers it,
// N, S and T open the new-game choice, the settings and the themes, P pauses, F1 shows how to play,
// Ctrl+V plays a pasted deal code after a question, Ctrl+Q saves and quits as closing the window
// does (in a dialog too). Escape and the back key are the scene's.
//
// With a dialog open the ring lies over its controls instead: arrows and Tab move it, Enter or Space
// taps, Left and Right move a slider, Escape (or the back key) closes the dialog as before.
//
// A held arrow keeps moving the ring (or a slider); every other key acts once however long it is
// held, so a held U undoes one move, not the game.
//
// The ring shows only once a navigation key was pressed, and a real touch hides it again (for every
// game of this run): a player who never uses the keyboard sees the table exactly as without it.
//
// The same knowledge of what can be played or pressed shapes the mouse pointer: a hand over an open
// card, the draw button and the enabled buttons of the table (or over the controls of the topmost
// dialog), the arrow elsewhere; it follows the table as it changes under a resting pointer.
//
// One per game scene, its child (tag TAG, z-order Z_ORDER: above the dialogs of the layer, below
// its notices). The node
// owns the ring's bars; its key listener goes with the node, its pointer listener with onExit.
// Game thread only.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "felt/base/Geometry.h"
#include "felt/base/Ref.h"
#include "felt/event/EventListener.h"
#include "felt/event/KeyCode.h"
#include "felt/scene/Node.h"
#include "felt/ui/Widget.h"

namespace felt {
class ColorLayer;
}
class MainScene;

class KeyboardPlay : public felt::Node {
public:
    static constexpr int TAG = 20;
    static constexpr int Z_ORDER = 150;
    // The id of the touches the keys make; no finger or mouse uses it.
    static constexpr int TOUCH_ID = 7001;
    // Points between the ring and what it lies around, and the ring's two bands.
    static constexpr float RING_GAP = 3;
    static constexpr float RING_WIDTH = 5;
    static constexpr float RING_OUTLINE = 2;

    // Something the ring can lie on.
    struct Target {
        enum class Kind { CARD, DRAW, CONTROL };
        Kind kind = Kind::CARD;
        felt::Node* node = nullptr;  // the card sprite, the draw button or the dialog's control
        felt::Rect rect;             // its box in world points
        felt::Vec2 point;            // where a tap on it touches, world points
        // A control in a scrolling list: the list, and the control's centre in the list's content
        // (which does not move as the list scrolls, so rows out of view keep their order).
        felt::ui::Widget* list = nullptr;
        felt::Vec2 inList;
    };

    // `game` is the scene layer this play belongs to (not retained: this node is its child).
    static KeyboardPlay* create(MainScene* game);
    ~KeyboardPlay() override;
    bool init(MainScene* game);

    // Whether the ring shows (keyboard play is on), for every game of this run.
    static bool isActive();
    static void setActive(bool active);

    // The keys; the node's key listener calls them. Back and Escape are left to the scene. `repeat`:
    // a press repeated by a held key, which moves the focus on (arrows) and does nothing else;
    // `modifiers`: the KeyModifier bits held (Ctrl+Z, Shift+Tab, ...).
    void keyPressed(felt::KeyCode code, bool repeat = false, unsigned modifiers = felt::MOD_NONE);
    void keyReleased(felt::KeyCode code);

    // What can take the focus now, in reading order (top row first, left to right): the topmost
    // dialog's controls when a dialog is open, else the open cards and the draw button (the
    // highlighted partners and the selected card while a card is selected).
    std::vector<Target> targets() const;
    // Where the ring is (or would be while hidden); nothing when no target exists. A target that
    // has gone (a played card) hands the focus to the one nearest to where it was.
    std::optional<Target> focused();
    // The topmost open dialog of the scene, or null.
    felt::Node* topDialog() const;
    // The ring is on the screen (keyboard play is on and something has the focus).
    bool isRingShown() const { return ring_ && ring_->isVisible(); }
    // A click at `worldPoint` would play a card or press a control (the pointer is a hand there).
    bool isPressableAt(felt::Vec2 worldPoint) const;

    void visit(felt::Renderer& renderer, const felt::Transform2D& parentTransform,
               std::uint8_t parentOpacity) override;
    void onEnter() override;
    void onExit() override;

protected:
    KeyboardPlay() = default;

private:
    using Node::init;

    enum class Direction { UP, DOWN, LEFT, RIGHT };

    void tableKey(felt::KeyCode code);
    void dialogKey(felt::Node* dialog, felt::KeyCode code);
    // Moves the focus to the nearest target in `direction`, or round the reading order (`step`
    // +1 / -1). Nothing changes when there is none.
    void moveFocus(Direction direction);
    void cycleFocus(int step);
    void setFocus(const Target& target);
    // The ring to the highlighted candidate nearest to `near` (the first one without it).
    void moveFocusToCandidate(std::optional<felt::Vec2> near);
    // A touch down and up at `point`, through the dispatcher.
    void tapAt(felt::Vec2 point);
    void tapNode(felt::Node* node);
    // The focused slider one twentieth of its range to the left (-1) or right (+1).
    void nudgeSlider(felt::Node* slider, int step);
    // Scrolls the list holding `node` (if any) until the node is in view.
    static void scrollIntoView(felt::Node* node);
    // Ctrl+V: a pasted deal code, after a question; a bad one gets a notice and nothing else.
    void pasteDealCode();
    void showNotice(const std::string& text);
    void layoutRing();
    // F1: how to play, over the table (F1 again, Escape or its button closes it).
    void toggleHelp();
    // Ctrl+Q: saves and ends the game as the window's close button does.
    void quit();
    // The pointer's shape for where it hovers now.
    void updatePointer();

    MainScene* game_ = nullptr;  // parent
    unsigned modifiers_ = 0;     // held with the key being handled
    // The focused node and where it was, for the table and for each dialog opened over it.
    felt::RefPtr<felt::Node> tableFocus_;
    std::optional<felt::Vec2> tableFocusPoint_;
    std::vector<std::pair<felt::RefPtr<felt::Node>, felt::RefPtr<felt::Node>>> dialogFocus_;
    felt::RefPtr<felt::TouchListener> pointerListener_;
    felt::RefPtr<felt::MouseListener> hoverListener_;
    felt::Node* ring_ = nullptr;             // child holding the bars
    std::vector<felt::ColorLayer*> bars_;   // children of ring_: four outline bars, four ring bars
};
