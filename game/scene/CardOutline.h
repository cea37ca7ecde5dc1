// The frame around one card that shows what a gesture on the table will do:
// - DROP: the card that the held card pairs with if it is let go now (the partner a drop takes, or,
//   while the gesture still counts as a tap, the one partner a tap would take);
// - CHOSEN: the card chosen first while its partners are greyed, waiting for the second choice.
// The tints of the touched and the offered cards stay as they are; the frame comes on top of them.
//
// The frame reads the game's state each time it is drawn, so it follows a card that glides back or
// flies, and it goes as soon as the drag or the choice ends, whichever way it ends. A table with
// neither draws exactly as without the frame. It is not a card: the state dump's cards, their
// drawing order and the tableau's bookkeeping never see it.
//
// One per game scene, its child (tag TAG, z-order Z_ORDER: over the cards at rest, under a held or
// flying card, so a held card lies on its partner's frame; under both bars and every dialog). The
// node owns its bars. Game thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "felt/base/Geometry.h"
#include "felt/scene/Node.h"

namespace felt {
class ColorLayer;
}
class CardSprite;
class MainScene;

// Lays four bars of `bars` from `first` on (bottom, top, left, right) as a frame `width` wide around
// the box from `a` to `b`, in the bars' parent's space.
void placeFrameBars(const std::vector<felt::ColorLayer*>& bars, std::size_t first, felt::Vec2 a, felt::Vec2 b,
                    float width);

class CardOutline : public felt::Node {
public:
    static constexpr int TAG = 21;
    static constexpr int Z_ORDER = 1;
    // Points: between the card's edge and the frame, the frame's coloured band, its dark rim.
    static constexpr float GAP = 1;
    static constexpr float WIDTH = 4;
    static constexpr float RIM = 1.5f;

    enum class Kind { DROP, CHOSEN };
    struct Target {
        CardSprite* card = nullptr;  // not retained: read at once
        Kind kind = Kind::DROP;
    };

    // The band's colour of each kind: light green for a drop, blue for the chosen card.
    static felt::Color4B colourOf(Kind kind);

    // `game` is the scene layer the frame belongs to (not retained: this node is its child).
    static CardOutline* create(MainScene* game);
    bool init(MainScene* game);

    // What the frame lies around in `game`'s present state; nothing when neither a drag onto a
    // partner nor a choice is shown.
    static std::optional<Target> targetOf(const MainScene& game);
    // The same for this node's game.
    std::optional<Target> target() const;
    // The frame was laid out visible when last drawn.
    bool isShown() const;

    void visit(felt::Renderer& renderer, const felt::Transform2D& parentTransform,
               std::uint8_t parentOpacity) override;

protected:
    CardOutline() = default;

private:
    using Node::init;
    // Lays the bars around the present target, or hides them.
    void layout();

    MainScene* game_ = nullptr;            // parent
    felt::Node* frame_ = nullptr;          // child holding the bars
    std::vector<felt::ColorLayer*> bars_;  // children of frame_: four rim bars, then four band bars
};
