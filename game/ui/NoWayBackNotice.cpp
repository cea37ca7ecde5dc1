#include "ui/NoWayBackNotice.h"

#include <cstdio>
#include <string>

#include "felt/core/Director.h"
#include "felt/event/EventDispatcher.h"
#include "felt/event/Touch.h"
#include "felt/scene/Label.h"
#include "felt/scene/Sprite.h"
#include "ui/Captions.h"

namespace {
const char* const kFont = "fonts/NotoSansCJKjp-Medium.otf";
constexpr float kFontSize = 28;
constexpr float kTextWidth = 560;  // points: the panel's width less its margins
constexpr felt::Color4B kTextColour{53, 53, 53, 255};
}  // namespace

NoWayBackNotice* NoWayBackNotice::create(const felt::Language& language, const int& undos) {
    return felt::createAutoreleased(new NoWayBackNotice, language, undos);
}

NoWayBackNotice::~NoWayBackNotice() {
    if (!touchListener_) return;
    touchListener_->onTouchBegan = nullptr;
    if (felt::Director* director = felt::Director::peekInstance())
        if (felt::EventDispatcher* events = director->getEventDispatcher())
            events->removeListener(touchListener_.get());
}

std::string NoWayBackNotice::messageFor(bool japanese, int undos) {
    std::string text = caption(Caption::NO_WAY_BACK, japanese);
    if (undos == 0) {
        text += '\n';
        text += caption(Caption::NO_WAY_BACK_FROM_DEAL, japanese);
    } else if (undos == 1) {
        text += '\n';
        text += caption(Caption::NO_WAY_BACK_ONE_UNDO, japanese);
    } else if (undos > 1) {
        char line[256];
        std::snprintf(line, sizeof line, caption(Caption::NO_WAY_BACK_UNDOS, japanese), undos);
        text += '\n';
        text += line;
    }
    return text;
}

bool NoWayBackNotice::init(const felt::Language& language, const int& undos) {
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
    touchListener_->setSwallowTouches(false);
    touchListener_->onTouchBegan = [this](felt::Touch* touch, felt::Event*) {
        if (!panel_) return false;
        const felt::Vec2 local = panel_->convertToNodeSpace(touch->getLocation());
        const felt::Size size = panel_->getContentSize();
        // Not claimed: the touch goes on to the table and its buttons all the same.
        if (felt::Rect(0, 0, size.width, size.height).containsPoint(local)) close();
        return false;
    };
    felt::Director::getInstance()->getEventDispatcher()->addListener(touchListener_.get(), panel_);

    message_ =
        felt::Label::createWithTTF(messageFor(language == felt::Language::JAPANESE, undos), kFont, kFontSize);
    if (message_) {
        message_->setTextColor(kTextColour);
        message_->setHorizontalAlignment(felt::TextHAlignment::CENTER);
        const felt::Size size = message_->getContentSize();  // also lays the glyphs out before the first draw
        if (size.width > kTextWidth) message_->setScale(kTextWidth / size.width);
        message_->setPosition(win.width * 0.5f, 100);
        content_->addChild(message_);
    }

    // A timer rather than an action: the table counts as at rest while the notice shows.
    scheduleOnce([this](float) { close(); }, kShowSeconds, "close");
    return true;
}

void NoWayBackNotice::close() {
    if (!content_) return;
    // Kept until the frame's pool drains: close() may run inside this notice's own touch callback.
    retain();
    autorelease();
    felt::Layer* content = content_;
    content_ = nullptr;
    panel_ = nullptr;
    message_ = nullptr;
    content->removeFromParentAndCleanup(true);
    unschedule("close");
    if (getParent()) removeFromParentAndCleanup(true);
}
