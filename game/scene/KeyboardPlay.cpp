// Keyboard play (what it does is in KeyboardPlay.h). Sections: the helpers that find dialogs and
// their controls; Targets and focus (what the ring can go to, and moving it); Keys (the table's and a
// dialog's); Touches made by keys; Deal codes (Ctrl+V); The ring (its bars, laid out on the target);
// The pointer (its hand over what can be played or pressed).
#include "scene/KeyboardPlay.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "cards/CardSprite.h"
#include "felt/action/Actions.h"
#include "felt/backend/Clipboard.h"
#include "felt/backend/View.h"
#include "felt/core/Application.h"
#include "felt/core/Director.h"
#include "felt/event/Event.h"
#include "felt/event/EventDispatcher.h"
#include "felt/event/Touch.h"
#include "felt/scene/ColorLayer.h"
#include "felt/scene/Label.h"
#include "felt/ui/Button.h"
#include "felt/ui/Widget.h"
#include "scene/CardOutline.h"
#include "scene/MainScene.h"
#include "stock/Deck.h"
#include "store/DealCode.h"
#include "tableau/Pyramid.h"
#include "ui/Captions.h"
#include "ui/HelpLayer.h"
#include "ui/MenuIconText.h"
#include "ui/MsgDlg.h"
#include "ui/NoticePopup.h"
#include "ui/NoWayBackNotice.h"
#include "ui/PopupLayer.h"
#include "ui/ThemeLayer.h"

using felt::KeyCode;
using felt::Node;
using felt::Rect;
using felt::Vec2;

namespace {

// Keyboard play is a choice of the player for the whole run, not of one game.
bool active = false;

constexpr felt::Color4B kRingColour{255, 196, 0, 255};
constexpr felt::Color4B kOutlineColour{20, 20, 20, 200};
constexpr int kPointerPriority = -1000;  // hears every touch before anything else, claims none
constexpr float kRowTolerance = 8;       // points: controls this close in height share a row

Vec2 centreOf(const Rect& rect) { return Vec2(rect.getMidX(), rect.getMidY()); }

bool shown(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// Enabled itself and inside enabled widgets only.
bool enabledInTree(const Node* node) {
    for (; node; node = node->getParent())
        if (auto* widget = dynamic_cast<const felt::ui::Widget*>(node); widget && !widget->isEnabled()) return false;
    return true;
}

// The dialogs: the modal popups. The notices at the bottom block nothing and take no keys.
bool isDialog(const Node* node) { return dynamic_cast<const PopupLayer*>(node) != nullptr; }

void collectDialogs(Node* node, std::vector<Node*>& out) {
    for (Node* child : node->getChildren()) {
        if (isDialog(child)) out.push_back(child);
        collectDialogs(child, out);
    }
}

// What in a dialog takes a tap: the widgets that take the keyboard focus, and the theme items.
bool isControl(const Node* node) {
    if (auto* item = dynamic_cast<const ThemeLayer::ItemSprite*>(node)) return item->selectable;
    auto* widget = dynamic_cast<const felt::ui::Widget*>(node);
    return widget && widget->takesKeyboardFocus();
}

void collectControls(Node* node, std::vector<Node*>& out) {
    for (Node* child : node->getChildren()) {
        if (isDialog(child)) continue;  // a dialog of its own
        if (isControl(child) && shown(child) && enabledInTree(child)) out.push_back(child);
        collectControls(child, out);
    }
}

// Top row first, then left to right; rows are told apart by a few points. The controls of a
// scrolling list keep the list's order, as one block where the list's top is.
void sortReadingOrder(std::vector<KeyboardPlay::Target>& targets) {
    auto groupTop = [](const KeyboardPlay::Target& t) {
        if (!t.list) return t.point.y;
        const felt::Size size = t.list->getContentSize();
        return t.list->convertToWorldSpace(Vec2(0, size.height)).y;
    };
    auto before = [](Vec2 a, Vec2 b) {
        if (std::fabs(a.y - b.y) > kRowTolerance) return a.y > b.y;
        return a.x < b.x;
    };
    std::stable_sort(targets.begin(), targets.end(), [&](const auto& a, const auto& b) {
        if (a.list != b.list || !a.list) {
            const float ya = groupTop(a), yb = groupTop(b);
            if (ya != yb) return ya > yb;
            if (a.list != b.list) return a.list == nullptr;
            return before(a.point, b.point);
        }
        return before(a.inList, b.inList);
    });
}

// The scrolling widget (a list) that holds `node`, or null.
felt::ui::Widget* listOf(const Node* node) {
    for (Node* up = node ? node->getParent() : nullptr; up; up = up->getParent())
        if (auto* widget = dynamic_cast<felt::ui::Widget*>(up); widget && widget->getScrolledContent()) return widget;
    return nullptr;
}

}  // namespace

KeyboardPlay* KeyboardPlay::create(MainScene* game) {
    return felt::createAutoreleased(new (std::nothrow) KeyboardPlay, game);
}

KeyboardPlay::~KeyboardPlay() {
    if (pointerListener_) pointerListener_->onTouchBegan = nullptr;
    if (hoverListener_) hoverListener_->onMouseMoved = nullptr;
    if (felt::Director* director = felt::Director::peekInstance())
        if (felt::EventDispatcher* events = director->getEventDispatcher()) {
            if (pointerListener_) events->removeListener(pointerListener_.get());
            if (hoverListener_) events->removeListener(hoverListener_.get());
        }
}

bool KeyboardPlay::init(MainScene* game) {
    if (!Node::init() || !game) return false;
    game_ = game;

    ring_ = Node::create();
    ring_->setVisible(false);
    addChild(ring_);
    for (int i = 0; i < 8; ++i) {
        felt::ColorLayer* bar = felt::ColorLayer::create(i < 4 ? kOutlineColour : kRingColour, 0, 0);
        ring_->addChild(bar);
        bars_.push_back(bar);
    }

    auto* keys = felt::KeyListener::create();
    keys->setHearsRepeats(true);
    keys->onKeyPressed = [this](KeyCode code, felt::Event* event) {
        keyPressed(code, event && event->isRepeat(), event ? event->getModifiers() : felt::MOD_NONE);
    };
    keys->onKeyReleased = [this](KeyCode code, felt::Event*) { keyReleased(code); };
    felt::Director::getInstance()->getEventDispatcher()->addListener(keys, this);

    pointerListener_ = felt::TouchListener::create();
    pointerListener_->onTouchBegan = [this](felt::Touch* touch, felt::Event*) {
        if (touch->getId() != TOUCH_ID && active) {  // a finger or the mouse: the ring goes
            active = false;
            layoutRing();
        }
        return false;
    };
    hoverListener_ = felt::MouseListener::create();
    hoverListener_->onMouseMoved = [this](Vec2, felt::Event*) { updatePointer(); };
    return true;
}

bool KeyboardPlay::isActive() { return active; }

void KeyboardPlay::setActive(bool value) { active = value; }

void KeyboardPlay::onEnter() {
    Node::onEnter();
    felt::EventDispatcher* events = felt::Director::getInstance()->getEventDispatcher();
    if (!events->isRegistered(pointerListener_.get())) events->addListener(pointerListener_.get(), kPointerPriority);
    if (!events->isRegistered(hoverListener_.get())) events->addListener(hoverListener_.get(), kPointerPriority);
}

void KeyboardPlay::onExit() {
    felt::EventDispatcher* events = felt::Director::getInstance()->getEventDispatcher();
    events->removeListener(pointerListener_.get());
    events->removeListener(hoverListener_.get());
    // The next scene says for itself where the hand shows.
    if (felt::View* view = felt::Director::getInstance()->getView()) view->setCursor(felt::Cursor::ARROW);
    Node::onExit();
}

// ----------------------------------------------------------------------------------------------
// Targets and focus
// ----------------------------------------------------------------------------------------------

Node* KeyboardPlay::topDialog() const {
    std::vector<Node*> dialogs;
    collectDialogs(game_, dialogs);
    // Children come in drawing order and a dialog before the ones opened inside it: the last is on top.
    return dialogs.empty() ? nullptr : dialogs.back();
}

std::vector<KeyboardPlay::Target> KeyboardPlay::targets() const {
    std::vector<Target> out;
    auto add = [&out](Target::Kind kind, Node* node) {
        if (!node || !shown(node)) return;
        const Vec2 point = centreOf(node->getWorldBoundingBox());
        auto* widget = dynamic_cast<felt::ui::Widget*>(node);
        const Rect rect = widget ? widget->getFocusBounds() : node->getWorldBoundingBox();
        Target target{kind, node, rect, point, nullptr, Vec2()};
        if (felt::ui::Widget* list = listOf(node)) {
            target.list = list;
            target.inList = list->getScrolledContent()->convertToNodeSpace(target.point);
        }
        out.push_back(target);
    };

    if (Node* dialog = topDialog()) {
        std::vector<Node*> controls;
        collectControls(dialog, controls);
        for (Node* control : controls) add(Target::Kind::CONTROL, control);
        sortReadingOrder(out);
        return out;
    }

    const MOVE_STATUS status = game_->getMoveStatus();
    Pyramid* pyramid = game_->getPyramid();
    Deck* deck = game_->getDeck();
    if (status == MOVE_STATUS::NONE || status == MOVE_STATUS::CLEAR || !pyramid || !deck) return out;
    if (status == MOVE_STATUS::TINT) {
        // The partners to choose from, and the selected card, whose own tap ends the selection.
        for (const auto& candidate : pyramid->getCandidates()) add(Target::Kind::CARD, candidate.get());
        if (CardSprite* selected = game_->getTouchedCard())
            if (std::none_of(out.begin(), out.end(), [selected](const Target& t) { return t.node == selected; }))
                add(Target::Kind::CARD, selected);
    } else {
        for (const auto& entry : pyramid->getActiveCards()) add(Target::Kind::CARD, entry->sprite);
        add(Target::Kind::CARD, deck->getCard1());
        add(Target::Kind::CARD, deck->getCard2());
        // The draw button while it can draw (on the clear display it has faded out).
        if (felt::ui::Button* draw = game_->getDrawMenuItem(); draw && draw->isEnabled() && draw->getOpacity() > 0)
            add(Target::Kind::DRAW, draw);
    }
    sortReadingOrder(out);
    return out;
}

std::optional<KeyboardPlay::Target> KeyboardPlay::focused() {
    const std::vector<Target> all = targets();
    if (all.empty()) return std::nullopt;
    Node* dialog = topDialog();

    felt::RefPtr<Node>* focus = &tableFocus_;
    if (dialog) {
        std::erase_if(dialogFocus_, [](const auto& entry) { return !entry.first->isRunning(); });
        auto entry = std::find_if(dialogFocus_.begin(), dialogFocus_.end(),
                                  [dialog](const auto& e) { return e.first.get() == dialog; });
        if (entry == dialogFocus_.end()) {
            dialogFocus_.emplace_back(felt::RefPtr<Node>(dialog), felt::RefPtr<Node>());
            entry = std::prev(dialogFocus_.end());
        }
        focus = &entry->second;
    }
    for (const Target& target : all)
        if (target.node == focus->get()) {
            if (!dialog) tableFocusPoint_ = target.point;
            return target;
        }

    // The focused target has gone: on the table the nearest one to where it was takes over; in a
    // dialog (and at first) the first in reading order.
    const Target* next = &all.front();
    if (!dialog && tableFocusPoint_) {
        const Vec2 from = *tableFocusPoint_;
        next = &*std::min_element(all.begin(), all.end(), [from](const Target& a, const Target& b) {
            return a.point.distance(from) < b.point.distance(from);
        });
    }
    *focus = felt::RefPtr<Node>(next->node);
    if (!dialog) tableFocusPoint_ = next->point;
    return *next;
}

void KeyboardPlay::setFocus(const Target& target) {
    if (Node* dialog = topDialog()) {
        focused();  // makes sure the dialog has its entry
        for (auto& entry : dialogFocus_)
            if (entry.first.get() == dialog) entry.second = felt::RefPtr<Node>(target.node);
        scrollIntoView(target.node);
        return;
    }
    tableFocus_ = felt::RefPtr<Node>(target.node);
    tableFocusPoint_ = target.point;
}

void KeyboardPlay::moveFocus(Direction direction) {
    const std::optional<Target> current = focused();
    if (!current) return;
    const Vec2 axis = direction == Direction::UP     ? Vec2(0, 1)
                      : direction == Direction::DOWN ? Vec2(0, -1)
                      : direction == Direction::LEFT ? Vec2(-1, 0)
                                                     : Vec2(1, 0);
    const std::vector<Target> all = targets();
    const Target* best = nullptr;
    if (!topDialog()) {
        // The table: the nearest card that way, straying sideways weighing double, so that the next
        // card of the same row comes before one above it.
        float bestScore = 0;
        for (const Target& target : all) {
            const Vec2 d = target.point - current->point;
            const float along = d.x * axis.x + d.y * axis.y;
            const float aside = std::fabs(d.x * axis.y - d.y * axis.x);
            if (target.node == current->node || along <= 1) continue;
            if (!best || along + 2 * aside < bestScore) {
                best = &target;
                bestScore = along + 2 * aside;
            }
        }
        if (best) setFocus(*best);
        return;
    }

    // A dialog is rows of controls: up and down go to the nearest row that way (and in it to the
    // control nearest across), left and right stay in the row. Inside a scrolling list the rows are
    // the list's, scrolled out of view or not; past its last row the way leads out of the list.
    const bool vertical = direction == Direction::UP || direction == Direction::DOWN;
    auto search = [&](bool inList, Vec2 from) {
        const Target* found = nullptr;
        float foundAlong = 0, foundAside = 0;
        for (const Target& target : all) {
            if (target.node == current->node) continue;
            // In the list: its own rows only. Out of it: anything but its rows.
            if (inList ? target.list != current->list : current->list && target.list == current->list) continue;
            const Vec2 d = (inList ? target.inList : target.point) - from;
            const float along = d.x * axis.x + d.y * axis.y;
            const float aside = std::fabs(d.x * axis.y - d.y * axis.x);
            if (along <= (vertical ? kRowTolerance : 1)) continue;
            if (!vertical && aside > kRowTolerance) continue;
            // From outside a list only its rows in view are on the way.
            if (!inList && target.list &&
                !target.list->getWorldClipRect().containsPoint(target.point))
                continue;
            bool better = !found;
            if (vertical) {
                const bool nearerRow = along < foundAlong - kRowTolerance;
                const bool sameRow = along <= foundAlong + kRowTolerance;
                better = better || nearerRow || (sameRow && aside < foundAside);
            } else {
                better = better || along < foundAlong;
            }
            if (better) {
                found = &target;
                foundAlong = along;
                foundAside = aside;
            }
        }
        return found;
    };
    if (current->list) best = search(true, current->inList);
    if (!best && (vertical || !current->list)) {
        Vec2 from = current->point;
        if (current->list && vertical) {
            // Leaving the list: from its edge that way, where the row would be if it showed.
            const Rect clip = current->list->getWorldClipRect();
            from.y = direction == Direction::UP ? clip.getMaxY() : clip.getMinY();
        }
        best = search(false, from);
    }
    if (best) setFocus(*best);
}

void KeyboardPlay::cycleFocus(int step) {
    const std::optional<Target> current = focused();
    if (!current) return;
    const std::vector<Target> all = targets();
    const auto at = std::find_if(all.begin(), all.end(), [&](const Target& t) { return t.node == current->node; });
    const int count = static_cast<int>(all.size());
    const int index = static_cast<int>(at - all.begin());
    setFocus(all[static_cast<std::size_t>(((index + step) % count + count) % count)]);
}

// ----------------------------------------------------------------------------------------------
// Keys
// ----------------------------------------------------------------------------------------------

namespace {

bool isArrow(KeyCode code) {
    return code == KeyCode::UP || code == KeyCode::DOWN || code == KeyCode::LEFT || code == KeyCode::RIGHT;
}

}  // namespace

void KeyboardPlay::keyPressed(KeyCode code, bool repeat, unsigned modifiers) {
    if (repeat && !isArrow(code)) return;
    modifiers_ = modifiers;
    if (felt::modifierOf(code) != felt::MOD_NONE) return;
    const bool ctrlDown = (modifiers & felt::MOD_CTRL) != 0;
    if (code == KeyCode::BACK || code == KeyCode::ESCAPE || !game_ || !isRunning()) return;
    felt::RefPtr<KeyboardPlay> self(this);  // a key may replace the scene
    if (ctrlDown && code == KeyCode::Q) {
        quit();
        return;
    }
    if (code == KeyCode::F1) {
        toggleHelp();
        layoutRing();
        return;
    }
    if (Node* dialog = topDialog())
        dialogKey(dialog, code);
    else
        tableKey(code);
}

void KeyboardPlay::keyReleased(KeyCode) {}

namespace {

bool isNavigation(KeyCode code) {
    switch (code) {
        case KeyCode::UP:
        case KeyCode::DOWN:
        case KeyCode::LEFT:
        case KeyCode::RIGHT:
        case KeyCode::TAB:
        case KeyCode::ENTER:
        case KeyCode::SPACE:
            return true;
        default:
            return false;
    }
}

}  // namespace

void KeyboardPlay::tableKey(KeyCode code) {
    // The first navigation key only shows where the ring is.
    if (isNavigation(code) && !active) {
        active = true;
        layoutRing();
        return;
    }
    if (modifiers_ & felt::MOD_CTRL) {
        if (code == KeyCode::Z) tapNode(game_->getUndoMenu());
        if (code == KeyCode::V) pasteDealCode();
        return;
    }
    switch (code) {
        case KeyCode::UP:
            moveFocus(Direction::UP);
            break;
        case KeyCode::DOWN:
            moveFocus(Direction::DOWN);
            break;
        case KeyCode::LEFT:
            moveFocus(Direction::LEFT);
            break;
        case KeyCode::RIGHT:
            moveFocus(Direction::RIGHT);
            break;
        case KeyCode::TAB:
            cycleFocus((modifiers_ & felt::MOD_SHIFT) ? -1 : 1);
            break;
        case KeyCode::ENTER:
        case KeyCode::SPACE:
            if (const std::optional<Target> target = focused()) {
                tapAt(target->point);
                // Several partners: the ring goes to the nearest of them, ready for Enter.
                if (game_->getMoveStatus() == MOVE_STATUS::TINT) moveFocusToCandidate(target->point);
            }
            break;
        case KeyCode::D:
            tapNode(game_->getDrawMenuItem());
            break;
        case KeyCode::U:
            tapNode(game_->getUndoMenu());
            break;
        case KeyCode::H:
            tapNode(game_->getHintMenu());
            if (game_->getMoveStatus() == MOVE_STATUS::HINT) moveFocusToCandidate(std::nullopt);
            break;
        case KeyCode::P:
            tapNode(game_->getPauseBtn());
            break;
        case KeyCode::B:
            // "Take me back" of the no-way-back notice, while it offers it.
            if (auto* notice = dynamic_cast<NoWayBackNotice*>(game_->getChildByTag(NoWayBackNotice::TAG)))
                tapNode(notice->getTakeBackButton());
            break;
        case KeyCode::N:
            game_->onNewGameCommand();
            break;
        case KeyCode::S:
            game_->onSettingsCommand();
            break;
        case KeyCode::T:
            game_->onThemesCommand();
            break;
        default:
            break;
    }
    layoutRing();
}

void KeyboardPlay::moveFocusToCandidate(std::optional<Vec2> near) {
    const Pyramid* pyramid = game_->getPyramid();
    if (!pyramid || pyramid->getCandidates().empty()) return;
    const std::vector<Target> all = targets();
    const Target* best = nullptr;
    for (const auto& candidate : pyramid->getCandidates())
        for (const Target& target : all)
            if (target.node == candidate.get() &&
                (!best || (near && target.point.distance(*near) < best->point.distance(*near))))
                best = &target;
    if (best) setFocus(*best);
}

void KeyboardPlay::dialogKey(Node* dialog, KeyCode code) {
    (void)dialog;
    if (isNavigation(code) && !active) {
        active = true;
        if (const std::optional<Target> target = focused()) scrollIntoView(target->node);
        layoutRing();
        return;
    }
    const std::optional<Target> target = focused();
    if (!target) return;
    auto* widget = dynamic_cast<felt::ui::Widget*>(target->node);
    const bool onSlider = widget && widget->arrowDrag(1);
    switch (code) {
        case KeyCode::UP:
            moveFocus(Direction::UP);
            break;
        case KeyCode::DOWN:
            moveFocus(Direction::DOWN);
            break;
        case KeyCode::LEFT:
            onSlider ? nudgeSlider(target->node, -1) : moveFocus(Direction::LEFT);
            break;
        case KeyCode::RIGHT:
            onSlider ? nudgeSlider(target->node, 1) : moveFocus(Direction::RIGHT);
            break;
        case KeyCode::TAB:
            cycleFocus((modifiers_ & felt::MOD_SHIFT) ? -1 : 1);
            break;
        case KeyCode::ENTER:
        case KeyCode::SPACE:
            if (!onSlider) {
                scrollIntoView(target->node);
                if (const std::optional<Target> now = focused()) tapAt(now->point);
            }
            break;
        default:
            break;
    }
    layoutRing();
}

// ----------------------------------------------------------------------------------------------
// Touches made by keys
// ----------------------------------------------------------------------------------------------

void KeyboardPlay::tapAt(Vec2 point) {
    felt::RefPtr<felt::Touch> touch(new felt::Touch(TOUCH_ID, point));
    touch->release();  // held by the RefPtr alone
    felt::EventDispatcher* events = felt::Director::getInstance()->getEventDispatcher();
    events->dispatchTouchBegan(touch.get());
    events->dispatchTouchEnded(touch.get());
}

void KeyboardPlay::tapNode(Node* node) {
    if (node && shown(node)) tapAt(centreOf(node->getWorldBoundingBox()));
}

void KeyboardPlay::nudgeSlider(Node* node, int step) {
    auto* widget = dynamic_cast<felt::ui::Widget*>(node);
    const std::optional<felt::ui::Widget::ArrowDrag> drag = widget ? widget->arrowDrag(step) : std::nullopt;
    if (!drag) return;
    scrollIntoView(widget);
    // Held by the thumb, so the value moves by exactly the distance dragged.
    felt::RefPtr<felt::Touch> touch(new felt::Touch(TOUCH_ID, widget->convertToWorldSpace(drag->from)));
    touch->release();
    felt::EventDispatcher* events = felt::Director::getInstance()->getEventDispatcher();
    events->dispatchTouchBegan(touch.get());
    touch->setLocation(widget->convertToWorldSpace(drag->to));
    events->dispatchTouchMoved(touch.get());
    events->dispatchTouchEnded(touch.get());
}

void KeyboardPlay::scrollIntoView(Node* node) {
    constexpr float kMargin = 40;  // points kept between the control and the list's edge
    if (felt::ui::Widget* list = listOf(node)) list->scrollToShow(*node, kMargin);
}

// ----------------------------------------------------------------------------------------------
// Deal codes
// ----------------------------------------------------------------------------------------------

void KeyboardPlay::pasteDealCode() {
    const bool japanese = game_->getLanguage() == felt::Language::JAPANESE;
    const std::optional<std::string> text = felt::clipboard::getText();
    DealCode::Decoded decoded = DealCode::decode(text ? *text : std::string());
    if (decoded.error != DealCode::Error::NONE) {
        showNotice(caption(Caption::BAD_DEAL_CODE, japanese));
        return;
    }
    MainScene* game = game_;
    MsgDlg* question = MsgDlg::create(game->getLanguage(), caption(Caption::PASTED_DEAL_QUESTION, japanese),
                                      [game, deal = std::move(decoded.deal)] { game->playDeal(deal); });
    if (question) game->addChild(question, MainScene::MESSAGE_Z, MainScene::MSG_DLG_TAG);
}

void KeyboardPlay::toggleHelp() {
    if (Node* help = game_->getChildByTag(HelpLayer::TAG)) {
        help->removeFromParentAndCleanup(true);
        return;
    }
    if (topDialog()) return;  // over the table only
    HelpLayer* help = HelpLayer::create(game_->getLanguage());
    if (!help) return;
    help->setOpacity(0);
    game_->addChild(help, MainScene::DIALOG_Z, HelpLayer::TAG);
    help->runAction(felt::FadeIn::create(0.1f));
}

void KeyboardPlay::quit() {
    if (felt::Application* app = felt::Application::getInstance()) {
        app->endAsClosed();
        return;
    }
    game_->saveCardsInfo();
    felt::Director::getInstance()->end();
}

void KeyboardPlay::showNotice(const std::string& text) {
    for (Node* child : std::vector<Node*>(game_->getChildren()))
        if (dynamic_cast<NoticePopup*>(child)) child->removeFromParentAndCleanup(true);
    if (NoticePopup* notice = NoticePopup::create(text)) game_->addChild(notice, NoticePopup::Z_ORDER);
}

// ----------------------------------------------------------------------------------------------
// The ring
// ----------------------------------------------------------------------------------------------

void KeyboardPlay::layoutRing() {
    const std::optional<Target> target = active ? focused() : std::nullopt;
    ring_->setVisible(target.has_value());
    if (!target) return;
    // The bars are in this node's space, which is the layer's (both at the origin, unscaled).
    const Vec2 low = convertToNodeSpace(Vec2(target->rect.getMinX(), target->rect.getMinY()));
    const Vec2 high = convertToNodeSpace(Vec2(target->rect.getMaxX(), target->rect.getMaxY()));
    // Kept on the screen: around a card at the edge the ring lies over the card's own edge.
    const felt::Size win = felt::Director::getInstance()->getWinSize();
    const float band = RING_WIDTH + RING_OUTLINE;
    const Vec2 a(std::max(low.x - RING_GAP, band), std::max(low.y - RING_GAP, band));
    const Vec2 b(std::min(high.x + RING_GAP, win.width - band), std::min(high.y + RING_GAP, win.height - band));
    placeFrameBars(bars_, 4, a, b, RING_WIDTH);
    const Vec2 width(RING_WIDTH, RING_WIDTH);
    placeFrameBars(bars_, 0, a - width, b + width, RING_OUTLINE);
}

void KeyboardPlay::visit(felt::Renderer& renderer, const felt::Transform2D& parentTransform,
                         std::uint8_t parentOpacity) {
    // A dialog closed since is let go (at the end of this frame) with the focus it remembered, so
    // that it and its images do not stay in memory until another dialog takes the keyboard.
    std::erase_if(dialogFocus_, [](const auto& entry) {
        if (entry.first->isRunning()) return false;
        entry.first->retain();
        entry.first->autorelease();
        return true;
    });
    // Cards move between key presses (a flight, an undo, a redeal): the ring follows when drawn, and
    // so does the pointer's shape over a table that changed under it.
    layoutRing();
    updatePointer();
    Node::visit(renderer, parentTransform, parentOpacity);
}

// ----------------------------------------------------------------------------------------------
// The pointer
// ----------------------------------------------------------------------------------------------

namespace {

bool seen(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible() || node->getOpacity() == 0) return false;
    return true;
}

// An enabled, touchable widget of the table under `point` (the menu bar's buttons, the pause
// button); the dialogs are not looked into.
bool tableWidgetAt(const Node* node, Vec2 point) {
    for (const Node* child : node->getChildren()) {
        if (isDialog(child) || !child->isVisible()) continue;
        if (auto* widget = dynamic_cast<const felt::ui::Widget*>(child);
            widget && widget->isTouchEnabled() && enabledInTree(widget) && seen(widget) && widget->hitTest(point))
            return true;
        if (tableWidgetAt(child, point)) return true;
    }
    return false;
}

}  // namespace

bool KeyboardPlay::isPressableAt(Vec2 point) const {
    if (!game_) return false;
    for (const Target& target : targets()) {
        if (auto* widget = dynamic_cast<const felt::ui::Widget*>(target.node)) {
            if (widget->hitTest(point)) return true;
            continue;
        }
        if (!target.node->getWorldBoundingBox().containsPoint(point)) continue;
        if (target.list && !target.list->getWorldClipRect().containsPoint(point)) continue;
        return true;
    }
    return !topDialog() && tableWidgetAt(game_, point);
}

void KeyboardPlay::updatePointer() {
    felt::View* view = felt::Director::getInstance()->getView();
    if (!view || !isRunning()) return;
    const std::optional<Vec2> pointer = view->getPointerLocation();
    view->setCursor(pointer && isPressableAt(*pointer) ? felt::Cursor::HAND : felt::Cursor::ARROW);
}
