/*
 * Draws a two-coloured frame of eight bars around one card, or nothing. Each visit runs layout,
 * which asks targetOf for the card and the kind from the game's present state and then sizes the
 * bars, so no target is remembered between frames. The order of the bars in bars_ is shared by
 * init and layout and must stay the same in both.
 */
#include "scene/CardOutline.h"

#include <algorithm>
#include <new>

#include "cards/CardSprite.h"
#include "felt/core/Director.h"
#include "felt/scene/ColorLayer.h"
#include "scene/MainScene.h"
#include "stock/Deck.h"
#include "tableau/Pyramid.h"

using felt::Rect;
using felt::Vec2;

namespace {

constexpr felt::Color4B kRimColour{20, 20, 20, 200};
constexpr felt::Color4B kDropColour{100, 221, 23, 255};
constexpr felt::Color4B kChosenColour{30, 136, 229, 255};

}  // namespace

// Needs four bars from `first` on. The bottom and top bars take in the corners and the side bars
// only the height of the box, so no two overlap and a translucent colour stays even. With a =
// (100, 100), b = (180, 220) and width 4, the bottom bar starts at (96, 96) and is 88 by 4; the
// left one starts at (96, 100) and is 4 by 120.
void placeFrameBars(const std::vector<felt::ColorLayer*>& bars, std::size_t first, felt::Vec2 a, felt::Vec2 b,
                    float width) {
    const float w = b.x - a.x, h = b.y - a.y;
    const felt::Rect sides[] = {felt::Rect(a.x - width, a.y - width, w + 2 * width, width),  // bottom
                                felt::Rect(a.x - width, b.y, w + 2 * width, width),          // top
                                felt::Rect(a.x - width, a.y, width, h),                       // left
                                felt::Rect(b.x, a.y, width, h)};                              // right
    for (std::size_t i = 0; i < 4; ++i) {
        bars[first + i]->setPosition(sides[i].origin);
        bars[first + i]->setContentSize(sides[i].size);
    }
}

felt::Color4B CardOutline::colourOf(Kind kind) {
    return kind == Kind::DROP ? kDropColour : kChosenColour;
}

CardOutline* CardOutline::create(MainScene* game) {
    return felt::createAutoreleased(new (std::nothrow) CardOutline, game);
}

bool CardOutline::init(MainScene* game) {
    if (!Node::init() || !game) return false;
    game_ = game;
    frame_ = Node::create();
    if (!frame_) return false;
    frame_->setVisible(false);
    addChild(frame_);
    // The bars have no size until layout gives them one, and the band's colour here is only a
    // first value that layout replaces.
    for (int i = 0; i < 8; ++i) {
        felt::ColorLayer* bar = felt::ColorLayer::create(i < 4 ? kRimColour : kDropColour, 0, 0);
        if (!bar) return false;
        frame_->addChild(bar);
        bars_.push_back(bar);
    }
    return true;
}

std::optional<CardOutline::Target> CardOutline::targetOf(const MainScene& game) {
    CardSprite* card = game.getTouchedCard();
    const Pyramid* pyramid = game.getPyramid();
    // A touched card without a parent is outside the scene graph, so it gets no frame.
    if (!card || !pyramid || !card->getParent()) return std::nullopt;
    switch (game.getMoveStatus()) {
        case MOVE_STATUS::TINT:
            // The card the player chose first; its partners are greyed.
            return Target{card, Kind::CHOSEN};
        case MOVE_STATUS::MOVE: {
            // A card is held. Let go now, a drag takes the partner it lies on; a gesture that still
            // counts as a tap takes the card's one partner, or offers several (then nothing is framed).
            const Deck* deck = game.getDeck();
            CardSprite* partner = pyramid->dropTarget(deck, card);
            if (!partner) return std::nullopt;
            // With two partners, the one under the held card is framed only once the gesture no
            // longer counts as a tap.
            if (game.isTapCandidate() && pyramid->partnerCount(deck, card) != 1) return std::nullopt;
            return Target{partner, Kind::DROP};
        }
        default:
            return std::nullopt;
    }
}

std::optional<CardOutline::Target> CardOutline::target() const {
    return game_ ? targetOf(*game_) : std::nullopt;
}

bool CardOutline::isShown() const {
    return frame_ && frame_->isVisible();
}

void CardOutline::layout() {
    const std::optional<Target> shown = target();
    // Set before the early return, so that a frame whose target has gone is hidden.
    frame_->setVisible(shown.has_value());
    if (!shown) return;
    const Rect box = shown->card->getWorldBoundingBox();
    const Vec2 low = convertToNodeSpace(Vec2(box.getMinX(), box.getMinY()));
    const Vec2 high = convertToNodeSpace(Vec2(box.getMaxX(), box.getMaxY()));
    // Kept on the screen: beside the table's edge the frame lies over the card's own edge.
    const felt::Size win = felt::Director::getInstance()->getWinSize();
    const float band = WIDTH + RIM;
    // Leaves room for band and rim, 5.5 points together: a card edge at x = 2 gives 1, raised to
    // 5.5, and the rim then starts at 0. Node coordinates are compared with the window's size, so
    // the two spaces must match.
    const Vec2 a(std::max(low.x - GAP, band), std::max(low.y - GAP, band));
    const Vec2 b(std::min(high.x + GAP, win.width - band), std::min(high.y + GAP, win.height - band));
    const felt::Color4B colour = colourOf(shown->kind);
    for (std::size_t i = 4; i < 8; ++i) bars_[i]->setColor(colour.rgb());
    placeFrameBars(bars_, 4, a, b, WIDTH);
    // The rim goes around the outside of the band: with a.x = 100 the band covers 96 to 100 and
    // the rim 94.5 to 96.
    placeFrameBars(bars_, 0, a - Vec2(WIDTH, WIDTH), b + Vec2(WIDTH, WIDTH), RIM);
}

void CardOutline::visit(felt::Renderer& renderer, const felt::Transform2D& parentTransform,
                        std::uint8_t parentOpacity) {
    // Must come before the base call, which draws the bars; afterwards the frame would lag one
    // drawing behind the card.
    layout();
    Node::visit(renderer, parentTransform, parentOpacity);
}
