// A vertical scrolling list of widgets. Items are stacked from the top of the list down, in the
// order pushed, `itemsMargin` points apart, centred across; the content is clipped to the list's
// rectangle. The list is scrolled by dragging with inertia, and when bounce is on it can be
// pulled past its ends and springs back. A scroll bar shows while the list moves.
//
// Touches: the list watches every touch that begins inside it without taking it from the items,
// which keep their own listeners (widgets or plain touch listeners). Once the finger has moved
// more than the drag threshold vertically (before it moved that far sideways) the list takes the
// touch over: the item's press is cancelled (CANCELED, no click, no ENDED) and the list scrolls.
// A tap, or a sideways drag (a slider in a row), is left to the item. A touch on rows scrolled out
// of view is taken by nobody.
//
// The mouse wheel (or a touchpad's two-finger scroll) over the list scrolls it by kWheelStep points
// a notch, at once, within its ends (no bounce), and shows the scroll bar; a wheel over a list
// under a modal veil does not reach it (MouseListener).
//
// Ownership: the list retains its items (they are children of its inner container). Anchor: lower
// left (0, 0).
#pragma once

#include <vector>

#include "felt/ui/Layout.h"
#include "felt/ui/ScrollPhysics.h"

namespace felt::ui {

class ListView : public Layout {
public:
    static constexpr float kDragThreshold = 10;  // points of vertical movement that start a scroll
    static constexpr float kWheelStep = 60;      // points scrolled by one notch of the wheel

    static ListView* create();
    ~ListView() override;
    bool init() override;

    // --- items ----------------------------------------------------------------------------------
    // Appends `item` (retained; it must have no parent) at the bottom.
    void pushBackCustomItem(Widget* item);
    void insertCustomItem(Widget* item, std::size_t index);
    void removeItem(std::size_t index);
    void removeAllItems();
    const std::vector<Widget*>& getItems() const { return items_; }
    Widget* getItem(std::size_t index) const;
    // Points between two items.
    void setItemsMargin(float margin);
    float getItemsMargin() const { return itemsMargin_; }
    // Places the items now (done by itself before drawing and touching when something changed).
    void doLayout();
    // The node that holds the items and moves when the list scrolls.
    Node* getInnerContainer() const { return inner_; }
    // The stacked items' height (margins included).
    float getContentHeight() const { return contentHeight_; }

    // --- scrolling ------------------------------------------------------------------------------
    void setBounceEnabled(bool enabled);
    bool isBounceEnabled() const { return physics_.isBounceEnabled(); }
    // How far the content is scrolled down from the top, in points (0 = first item at the top).
    float getScrollOffset() const { return physics_.getOffset(); }
    // The largest offset: the content's height beyond the list's, or 0.
    float getMaxScrollOffset() const;
    void jumpToTop();
    void jumpToBottom();
    void jumpToOffset(float offset);
    // Dragged by a finger, or still moving after one (inertia, spring).
    bool isScrolling() const;
    // The wheel turned by `steps` (y > 0 away from the user: back towards the top) over
    // `worldPoint`: true when the point is on the list, which then scrolls as far as it can.
    bool scrollByWheel(const Vec2& worldPoint, const Vec2& steps);

    // Keyboard play: the rows take the focus, not the list, which scrolls them into view.
    bool takesKeyboardFocus() const override { return false; }
    Node* getScrolledContent() const override { return getInnerContainer(); }
    void scrollToShow(const Node& descendant, float margin) override;

    // --- scroll bar -----------------------------------------------------------------------------
    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return scrollBarEnabled_; }
    // The bar's distance from the list's right edge (x) and from its top and bottom (y), points.
    void setScrollBarPositionFromCorner(const Vec2& offset);
    const Vec2& getScrollBarPositionFromCorner() const { return scrollBarCorner_; }
    void setScrollBarWidth(float width);
    void setScrollBarColor(const Color3B& color);
    // The bar's rectangle in the list's space, and its opacity now (0 when hidden).
    Rect getScrollBarRect() const;
    std::uint8_t getScrollBarOpacity() const;

    void setContentSize(const Size& size) override;
    void update(float dt) override;
    void visit(Renderer& renderer, const Transform2D& parentTransform, std::uint8_t parentOpacity) override;
    void onEnter() override;
    void onExit() override;

private:
    class TouchWatcher;
    class ScrollBar;

    ListView();

    bool watchBegan(Touch* touch);
    void watchMoved(Touch* touch);
    void watchEnded(Touch* touch, bool cancelled);
    bool coversHiddenContent(const Vec2& worldPoint) const;
    void takeOverTouch(Touch* touch);
    void applyOffset();
    void refreshLayoutIfNeeded();
    void wake();
    void showScrollBar();

    Node* inner_ = nullptr;            // child holding the items
    TouchWatcher* watcher_ = nullptr;  // child drawn over the items: listens before them
    ScrollBar* bar_ = nullptr;         // child over the items
    std::vector<Widget*> items_;       // children of inner_, each also retained by the list
    std::vector<Size> laidOutSizes_;   // item sizes at the last layout
    float itemsMargin_ = 0;
    float contentHeight_ = 0;
    bool layoutDirty_ = true;

    ScrollPhysics physics_;
    float clock_ = 0;        // seconds since the list was made, advanced while it is awake
    bool awake_ = false;     // update scheduled
    int watchedTouch_ = -1;  // id of the touch being watched, -1 none
    Vec2 watchStart_;
    bool scrollingByTouch_ = false;  // the watched touch was taken over
    bool touchIgnored_ = false;      // the watched touch went sideways: left to the item
    bool caughtMoving_ = false;      // the watched touch stopped a moving list: it is the list's

    bool scrollBarEnabled_ = true;
    Vec2 scrollBarCorner_{7, 7};
    float scrollBarWidth_ = 4;
    Color3B scrollBarColor_{128, 128, 128};
    float scrollBarShowTime_ = 0;  // seconds left before the bar starts fading
    float scrollBarOpacity_ = 0;   // 0..255
};

}  // namespace felt::ui
