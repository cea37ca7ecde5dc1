#include "ui/TimedNotice.h"

#include "felt/action/Actions.h"
#include "felt/core/Director.h"
#include "felt/event/EventDispatcher.h"
#include "felt/event/Touch.h"
#include "felt/scene/Label.h"
#include "felt/scene/Sprite.h"

namespace {
const char* const kFont = "fonts/NotoSansCJKjp-Medium.otf";
constexpr felt::Color4B kTextColour{53, 53, 53, 255};
}  // namespace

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

    // Centred 85 points below the bottom edge: only its upper part shows.
    panel_ = felt::Sprite::create("ui/dlg.png");
    if (!panel_) panel_ = felt::Sprite::create();
    panel_->setPosition(win.width * 0.5f, -85);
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
        message_->setTextColor(kTextColour);
        if (style.centreLines) message_->setHorizontalAlignment(felt::TextHAlignment::CENTER);
        const felt::Size size = message_->getContentSize();  // also lays the glyphs out before the first draw
        if (style.textWidth > 0 && size.width > style.textWidth)
            message_->setScale(style.textWidth / size.width);
        message_->setPosition(win.width * 0.5f, 100);
        content_->addChild(message_);
    }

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
    // Nothing is left to show: the notice goes with its content.
    if (getParent()) removeFromParentAndCleanup(true);
}
