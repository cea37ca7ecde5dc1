#include "ui/SaveErrorPopup.h"

#include "felt/action/Actions.h"
#include "felt/core/Director.h"
#include "felt/event/EventDispatcher.h"
#include "felt/event/Touch.h"
#include "felt/scene/Label.h"
#include "felt/scene/Sprite.h"
#include "ui/Captions.h"

namespace {
const char* const kFont = "fonts/NotoSansCJKjp-Medium.otf";
constexpr float kFontSize = 32;
constexpr felt::Color4B kTextColour{53, 53, 53, 255};
}  // namespace

SaveErrorPopup* SaveErrorPopup::create(const felt::Language& language, const bool& outOfMemory) {
    return felt::createAutoreleased(new SaveErrorPopup, language, outOfMemory);
}

SaveErrorPopup::~SaveErrorPopup() {
    if (!touchListener_) return;
    touchListener_->onTouchBegan = nullptr;
    touchListener_->onTouchEnded = nullptr;
    if (felt::Director* director = felt::Director::peekInstance())
        if (felt::EventDispatcher* events = director->getEventDispatcher())
            events->removeListener(touchListener_.get());
}

bool SaveErrorPopup::init(const felt::Language& language, const bool& outOfMemory) {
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

    const bool japanese = language == felt::Language::JAPANESE;
    message_ = felt::Label::createWithTTF(
        caption(outOfMemory ? Caption::CARD_BACK_SAVE_FAILED_OUT_OF_MEMORY : Caption::CARD_BACK_SAVE_FAILED,
                japanese),
        kFont, kFontSize);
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

void SaveErrorPopup::close() {
    if (!content_) return;
    felt::RefPtr<SaveErrorPopup> self(this);
    felt::Layer* content = content_;
    content_ = nullptr;
    panel_ = nullptr;
    message_ = nullptr;
    content->removeFromParentAndCleanup(true);
    // Nothing is left to show: the notice goes with its content.
    if (getParent()) removeFromParentAndCleanup(true);
}
