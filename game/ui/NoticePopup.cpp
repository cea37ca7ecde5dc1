#include "ui/NoticePopup.h"

#include "felt/action/Actions.h"
#include "felt/core/Director.h"
#include "felt/event/EventDispatcher.h"
#include "felt/event/Touch.h"
#include "felt/scene/Label.h"
#include "felt/scene/Sprite.h"

namespace {
const char* const kFont = "fonts/NotoSansCJKjp-Medium.otf";
constexpr float kFontSize = 32;
constexpr felt::Color4B kTextColour{53, 53, 53, 255};
}  // namespace

NoticePopup* NoticePopup::create(const std::string& message) {
    return felt::createAutoreleased(new NoticePopup, message);
}

NoticePopup::~NoticePopup() {
    if (!touchListener_) return;
    touchListener_->onTouchBegan = nullptr;
    touchListener_->onTouchEnded = nullptr;
    if (felt::Director* director = felt::Director::peekInstance())
        if (felt::EventDispatcher* events = director->getEventDispatcher())
            events->removeListener(touchListener_.get());
}

bool NoticePopup::init(const std::string& message) {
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
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](felt::Touch* touch, felt::Event*) {
        if (!panel_) return false;
        const felt::Vec2 local = panel_->convertToNodeSpace(touch->getLocation());
        const felt::Size size = panel_->getContentSize();
        return felt::Rect(0, 0, size.width, size.height).containsPoint(local);
    };
    touchListener_->onTouchEnded = [this](felt::Touch*, felt::Event*) { close(); };
    felt::Director::getInstance()->getEventDispatcher()->addListener(touchListener_.get(), panel_);

    message_ = felt::Label::createWithTTF(message, kFont, kFontSize);
    if (message_) {
        message_->setTextColor(kTextColour);
        message_->getContentSize();  // lays the glyphs out before the first draw
        message_->setPosition(win.width * 0.5f, 100);
        content_->addChild(message_);
    }

    content_->runAction(felt::Sequence::create(felt::DelayTime::create(kShowSeconds),
                                               felt::CallFunc::create([this] { close(); })));
    return true;
}

void NoticePopup::close() {
    if (!content_) return;
    felt::RefPtr<NoticePopup> self(this);
    felt::Layer* content = content_;
    content_ = nullptr;
    panel_ = nullptr;
    message_ = nullptr;
    content->removeFromParentAndCleanup(true);
    if (getParent()) removeFromParentAndCleanup(true);
}
