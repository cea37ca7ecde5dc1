#include "desktop/host/ShareNotice.h"

#include <vector>

#include "felt/action/Actions.h"
#include "felt/core/Director.h"
#include "felt/scene/ColorLayer.h"
#include "felt/scene/Label.h"
#include "felt/scene/Scene.h"

namespace desktop {

namespace {
const char* const kFont = "fonts/NotoSansCJKjp-Medium.otf";
constexpr float kFontSize = 26;
constexpr float kBandHeight = 64;
constexpr float kBandY = 190;  // points from the bottom: just above the menu bar
}  // namespace

ShareNotice* ShareNotice::create(const std::string& text) {
    return felt::createAutoreleased(new ShareNotice, text);
}

ShareNotice* ShareNotice::show(const std::string& text) {
    felt::Director* director = felt::Director::peekInstance();
    felt::Scene* scene = director ? director->getRunningScene() : nullptr;
    if (!scene) return nullptr;
    for (felt::Node* child : std::vector<felt::Node*>(scene->getChildren()))
        if (child->getName() == kName) child->removeFromParentAndCleanup(true);
    ShareNotice* notice = create(text);
    if (notice) scene->addChild(notice, kZOrder);
    return notice;
}

bool ShareNotice::init(const std::string& text) {
    if (!Layer::init()) return false;
    setName(kName);
    const felt::Size win = felt::Director::getInstance()->getWinSize();
    if (felt::ColorLayer* band = felt::ColorLayer::create({0, 0, 0, 190}, win.width, kBandHeight)) {
        band->setPosition(0, kBandY);
        addChild(band);
    }
    message_ = felt::Label::createWithTTF(text, kFont, kFontSize);
    if (message_) {
        message_->setTextColor({255, 255, 255, 255});
        message_->setPosition(win.width * 0.5f, kBandY + kBandHeight * 0.5f);
        addChild(message_);
    }
    runAction(felt::Sequence::create(felt::DelayTime::create(kShowSeconds), felt::FadeOut::create(0.3f),
                                     felt::RemoveSelf::create()));
    return true;
}

}  // namespace desktop
