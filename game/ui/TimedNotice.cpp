#include "ui/TimedNotice.h"

#include <algorithm>

#include "felt/action/Actions.h"
#include "felt/core/Director.h"
#include "felt/event/EventDispatcher.h"
#include "felt/event/Touch.h"
#include "felt/scene/ColorLayer.h"
#include "felt/scene/Label.h"
#include "felt/scene/Sprite.h"
#include "store/Settings.h"
#include "tableau/Pyramid.h"
#include "ui/PopupLayer.h"

namespace {
const char* const kFont = "fonts/NotoSansCJKjp-Medium.otf";
constexpr felt::Color4B kTextColour{53, 53, 53, 255};
// The strip's band: a dark veil with white text, at most this high, the text this far from its edges.
constexpr felt::Color4B kBandColour{0, 0, 0, 190};
constexpr felt::Color4B kBandTextColour{255, 255, 255, 255};
constexpr float kMaxBandHeight = 64;
constexpr float kBandMargin = 2;
constexpr float kBandTextSide = 20;
// The table's layout around the strip, design points: the card's unscaled height, the height of the
// stock row's centre (the game scene puts it half a card above 225) and of the pyramid's last row.
constexpr float kCardHeight = 128;
constexpr float kStockRowY = 225 + kCardHeight / 2;
constexpr float kLastRowY = Pyramid::TOP_ROW_Y - Pyramid::ROW_STEP * (Pyramid::ROWS - 1);

int countDialogs(const felt::Node* node) {
    int count = 0;
    for (const felt::Node* child : node->getChildren())
        count += (dynamic_cast<const PopupLayer*>(child) ? 1 : 0) + countDialogs(child);
    return count;
}
}  // namespace

felt::Rect TimedNotice::tableStrip(float cardScaleY) {
    const float half = kCardHeight * 0.5f * std::max(cardScaleY, 0.0f);
    const float bottom = kStockRowY + half + 1;
    const float top = std::max(kLastRowY - half - 1, bottom);
    const float width = felt::Director::getInstance()->getWinSize().width;
    return felt::Rect(0, bottom, width, top - bottom);
}

felt::Rect TimedNotice::tableStrip() {
    return tableStrip(Settings::getCardScaleY());
}

TimedNotice::~TimedNotice() {
    if (!touchListener_) return;
    touchListener_->onTouchBegan = nullptr;
    touchListener_->onTouchEnded = nullptr;
    if (felt::Director* director = felt::Director::peekInstance())
        if (felt::EventDispatcher* events = director->getEventDispatcher())
            events->removeListener(touchListener_.get());
}

bool TimedNotice::initNotice(const std::string& message, const Style& style) {
    if (!Layer::init()) return false;
    const felt::Size win = felt::Director::getInstance()->getWinSize();

    content_ = felt::Layer::create();
    addChild(content_);

    felt::Vec2 textAt(win.width * 0.5f, 100);
    felt::Size textBox(style.textWidth, 0);
    if (style.place == Place::STRIP) {
        const felt::Rect strip = tableStrip();
        const float height = std::min(strip.size.height, kMaxBandHeight);
        const float y = strip.getMidY() - height * 0.5f;
        panel_ = felt::ColorLayer::create(kBandColour, win.width, height);
        if (!panel_) return false;
        panel_->setPosition(0, y);
        textAt = felt::Vec2(win.width * 0.5f, y + height * 0.5f);
        textBox = felt::Size(win.width - 2 * kBandTextSide, height - 2 * kBandMargin);
    } else {
        // Centred 85 points below the bottom edge: only its upper part shows.
        felt::Sprite* image = felt::Sprite::create("ui/dlg.png");
        if (!image) image = felt::Sprite::create();
        image->setPosition(win.width * 0.5f, -85);
        panel_ = image;
    }
    content_->addChild(panel_);

    touchListener_ = felt::TouchListener::create();
    touchListener_->setSwallowTouches(!style.passTouchOn);
    touchListener_->onTouchBegan = [this, passOn = style.passTouchOn](felt::Touch* touch, felt::Event*) {
        if (!panel_) return false;
        const felt::Vec2 local = panel_->convertToNodeSpace(touch->getLocation());
        const felt::Size size = panel_->getContentSize();
        const bool onPanel = felt::Rect(0, 0, size.width, size.height).containsPoint(local);
        if (!passOn) return onPanel;
        // Not claimed: the touch goes on to the table and its buttons all the same.
        if (onPanel) close();
        return false;
    };
    if (!style.passTouchOn) touchListener_->onTouchEnded = [this](felt::Touch*, felt::Event*) { close(); };
    felt::Director::getInstance()->getEventDispatcher()->addListener(touchListener_.get(), panel_);

    message_ = felt::Label::createWithTTF(message, kFont, style.fontSize);
    if (message_) {
        message_->setTextColor(style.place == Place::STRIP ? kBandTextColour : kTextColour);
        if (style.centreLines) message_->setHorizontalAlignment(felt::TextHAlignment::CENTER);
        const felt::Size size = message_->getContentSize();  // also lays the glyphs out before the first draw
        float scale = 1;
        if (textBox.width > 0 && size.width > textBox.width) scale = textBox.width / size.width;
        if (textBox.height > 0 && size.height * scale > textBox.height) scale = textBox.height / size.height;
        if (scale < 1) message_->setScale(scale);
        message_->setPosition(textAt);
        content_->addChild(message_);
    }

    yieldToDialogs_ = style.yieldToDialogs;
    if (style.restingTimer)
        scheduleOnce([this](float) { close(); }, style.showSeconds, "close");
    else
        content_->runAction(felt::Sequence::create(felt::DelayTime::create(style.showSeconds),
                                                   felt::CallFunc::create([this] { close(); })));
    return true;
}

void TimedNotice::close() {
    if (!content_) return;
    // Kept until the frame's pool drains: close() may run inside this notice's own touch callback.
    retain();
    autorelease();
    felt::Layer* content = content_;
    content_ = nullptr;
    panel_ = nullptr;
    message_ = nullptr;
    content->removeFromParentAndCleanup(true);  // the action timer goes with it
    unschedule("close");
    unschedule("yield");
    // Nothing is left to show: the notice goes with its content.
    if (getParent()) removeFromParentAndCleanup(true);
}

int TimedNotice::openDialogs() const {
    return getParent() ? countDialogs(getParent()) : 0;
}

void TimedNotice::onEnter() {
    Layer::onEnter();
    if (!yieldToDialogs_ || !content_ || dialogsBefore_ >= 0) return;
    dialogsBefore_ = openDialogs();
    schedule(
        [this](float) {
            const int open = openDialogs();
            if (open > dialogsBefore_) {
                close();
                return;
            }
            dialogsBefore_ = open;  // a dialog closed: the next one to open is new
        },
        0, "yield");
}
