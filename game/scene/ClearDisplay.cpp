/*
 * Shows a win with two separate movements over a veil. The panel or picture is moved by an action
 * to a fixed place, while the cards are physics bodies that start after a short delay and come to
 * rest where they may. init starts both; dropCards builds the floor and walls before it adds the
 * first card. The two card-dropping functions use no state of the display, so they work on
 * whatever layer they are given.
 */
#include "scene/ClearDisplay.h"

#include <new>
#include <string>

#include "cards/CardSprite.h"
#include "felt/action/Actions.h"
#include "felt/base/Random.h"
#include "felt/core/Director.h"
#include "felt/physics/PhysicsBody.h"
#include "felt/scene/Label.h"
#include "felt/scene/Sprite.h"
#include "store/RankingUtil.h"
#include "ui/Captions.h"

using felt::Color4B;
using felt::Size;
using felt::Vec2;

namespace {

const char* const kMonoFont = "fonts/NotoSansMonoCJKjp-Regular.otf";
constexpr float kDropDelay = 0.4f;    // seconds from the win to the first falling card
constexpr float kWallThickness = 40;  // points; the side walls of the falling cards
constexpr float kTopOfFall = 2040;    // points; where the apex starts its fall
constexpr int kPanelZ = 1;            // the time panel lies above the falling cards

}  // namespace

ClearDisplay* ClearDisplay::create(const std::vector<Card>& deal, bool showTime, float time, int rankIndex,
                                   felt::Language language) {
    // The result is autoreleased: the caller has to add it to a parent or retain it before the
    // pool is emptied. If init fails, the half-built node is deleted here and the caller gets
    // null.
    auto* display = new (std::nothrow) ClearDisplay();
    if (!display || !display->init(deal, showTime, time, rankIndex, language)) {
        delete display;
        return nullptr;
    }
    display->autorelease();
    return display;
}

bool ClearDisplay::init(const std::vector<Card>& deal, bool showTime, float time, int rankIndex,
                        felt::Language language) {
    if (!initVeil(Color4B(0, 0, 0, 70), felt::Director::getInstance()->getWinSize())) return false;
    setCoversView(true);
    dropCardsAfter(this, deal, kDropDelay);
    if (showTime) {
        addTimePanel(time, rankIndex, language);
    } else {
        felt::Sprite* picture = felt::Sprite::create("ui/clear_no_time.png");
        // An empty sprite stands in for an image that does not load, so that there is still a node
        // to add and move.
        if (!picture) picture = felt::Sprite::create();
        addChild(picture);  // under the falling cards
        dropIn(picture);
    }
    return true;
}

void ClearDisplay::addTimePanel(float time, int rankIndex, felt::Language language) {
    const bool japanese = language == felt::Language::JAPANESE;
    felt::Sprite* panel = felt::Sprite::create("ui/dlg.png");
    if (!panel) panel = felt::Sprite::create();
    // The cards join the layer later, and among equal z-orders later children are drawn on top;
    // the higher value keeps the times readable.
    addChild(panel, kPanelZ);
    dropIn(panel);
    const Size p = panel->getContentSize();

    if (auto* logo = felt::Sprite::create("ui/clear_logo.png")) {
        logo->setPosition(p.width / 2, p.height - logo->getContentSize().height / 2 - 40);
        panel->addChild(logo);
    }
    auto* timeLine = felt::Label::createWithTTF(
        std::string(::caption(Caption::CLEAR_TIME_LABEL, japanese)) + RankingUtil::getTimeStr(time),
        kMonoFont, 36);
    timeLine->setTextColor(Color4B(0, 0, 0, 255));
    timeLine->setHorizontalAlignment(felt::TextHAlignment::RIGHT);
    timeLine->setPosition(p.width / 2, p.height / 2 + 100);
    panel->addChild(timeLine);
    // Measured once the text is set, because the five rows below take this size as their box. With
    // the same width, centre and right alignment, their right edges line up with the time above.
    const Size lineSize = timeLine->getContentSize();

    if (auto* crown = felt::Sprite::create("ui/crown.png")) {
        crown->setPosition(p.width / 2, p.height / 2 - 5);
        panel->addChild(crown);
    }
    // The rows are 40 points apart, from 50 below the panel's middle (i = 0) to 210 below it (i =
    // 4). A rankIndex outside 0 to 4 matches no row and leaves them all black.
    for (int i = 0; i < 5; ++i) {
        auto* line = felt::Label::createWithTTF(RankingUtil::getInstance()->getDataStr(language, i, true),
                                                kMonoFont, 36);
        line->setTextColor(i == rankIndex ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 0, 255));
        line->setDimensions(lineSize.width, lineSize.height);
        line->setHorizontalAlignment(felt::TextHAlignment::RIGHT);
        line->setPosition(p.width / 2, p.height / 2 - 40 * i - 50);
        panel->addChild(line);
    }
}

// Starts with the node's lower edge on the window's upper edge: in a window 1,000 high, a node 400
// high starts with its centre at 1,200 and ends at 500. The content size must be final before the
// call, and the parent's space must match the window's.
void ClearDisplay::dropIn(felt::Node* node) {
    const Size win = felt::Director::getInstance()->getWinSize();
    node->setPosition(win.width / 2, win.height + node->getContentSize().height / 2);
    node->runAction(
        felt::EaseBounceOut::create(felt::MoveTo::create(1.2f, Vec2(win.width / 2, win.height / 2))));
}

// The callback holds its own copy of the deal, since the caller's vector may be gone when the
// delay ends. The layer is held as a plain pointer because it runs the action itself.
void ClearDisplay::dropCardsAfter(felt::Node* layer, const std::vector<Card>& deal, float delay) {
    layer->runAction(felt::Sequence::create(
        felt::DelayTime::create(delay), felt::CallFunc::create([layer, deal] { dropCards(layer, deal); })));
}

void ClearDisplay::dropCards(felt::Node* layer, const std::vector<Card>& deal) {
    const float width = felt::Director::getInstance()->getWinSize().width;

    felt::Node* floor = felt::Node::create();
    floor->setContentSize(Size(width, 86));
    floor->setPosition(0, 0);
    auto* floorBody = felt::PhysicsBody::createBox(Size(width, 86), felt::PhysicsMaterial{10, 0.4f, 0.5f});
    // Not dynamic, so neither gravity nor the cards that land on it move the floor.
    floorBody->setDynamic(false);
    floorBody->setRotationEnable(false);
    floor->setPhysicsBody(floorBody);
    layer->addChild(floor);
    // Walls just outside the left and right edges, as bouncy as the floor: a floor alone lets
    // tumbling cards slide off its ends and fall for ever, out of sight and never at rest.
    const float wallHeight = 4000;  // from the floor to far above the highest starting card
    // The centres lie half a thickness outside: in a window 640 wide they are at -20 and 660,
    // which puts the inner faces exactly at 0 and 640.
    for (const float x : {-kWallThickness / 2, width + kWallThickness / 2}) {
        felt::Node* wall = felt::Node::create();
        wall->setContentSize(Size(kWallThickness, wallHeight));
        wall->setAnchorPoint(Vec2(0.5f, 0));
        wall->setPosition(x, 0);
        auto* wallBody = felt::PhysicsBody::createBox(Size(kWallThickness, wallHeight),
                                                      felt::PhysicsMaterial{10, 0.4f, 0.5f});
        wallBody->setDynamic(false);
        wallBody->setRotationEnable(false);
        wall->setPhysicsBody(wallBody);
        layer->addChild(wall);
    }

    // Takes the card by value, so turning it face up leaves the caller's deal as it was.
    auto addFallingCard = [&](Card card, Vec2 position) -> CardSprite* {
        card.status = Card::OPENED;  // the won pyramid falls face up, whatever the kept deal says
        CardSprite* sprite = CardSprite::create(card);
        if (!sprite) return nullptr;
        sprite->setPosition(position);
        layer->addChild(sprite);
        auto* body =
            felt::PhysicsBody::createBox(sprite->getContentSize(), felt::PhysicsMaterial{10, 1.0f, 0.5f});
        // A small random sideways speed, to the left or right, so that the cards do not all start
        // alike.
        body->setVelocity(Vec2(static_cast<float>(felt::random::uniformInt(-10, 10)), 0));
        sprite->setPhysicsBody(body);
        return sprite;
    };

    // The pyramid takes 1 + 2 + ... + 7 = 28 cards, and the code below reads deal[0] to deal[27]
    // without further checks. A shorter deal gets the floor and walls but no cards.
    if (deal.size() < 28) return;
    CardSprite* apex = addFallingCard(deal[0], Vec2(width / 2, kTopOfFall));
    if (!apex) return;
    // The apex's size spaces all the other cards, which is why nothing more falls if it cannot be
    // made. A later card that fails only leaves its own place empty, as `next` moves on
    // regardless.
    const Size size = apex->getContentSize();
    std::size_t next = 1;
    // Row n has n + 1 cards, centred and edge to edge, and the deal fills the rows from left to
    // right. With a window 640 wide and cards 80 by 120, row 2 takes deal[3] to deal[5] at x =
    // 240, 320 and 400, and y = 2040 - 240 = 1800.
    for (int row = 1; row <= 6; ++row)
        for (int place = 0; place <= row; ++place)
            addFallingCard(deal[next++], Vec2(width / 2 - size.width * row / 2 + size.width * place,
                                              kTopOfFall - size.height * row));
}
