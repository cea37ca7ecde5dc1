/*
 * Puts a timed message over the running scene. show first removes a notice that is still there,
 * then builds a new one through create and init and adds it to the scene as a child. No caller has
 * to end it: the actions started in init remove it after the delay and the fade, so a pointer kept
 * from show must not be used beyond that.
 */
#include "desktop/host/ShareNotice.h"

#include <algorithm>
#include <vector>

#include "felt/action/Actions.h"
#include "felt/core/Director.h"
#include "felt/scene/ColorLayer.h"
#include "felt/scene/Label.h"
#include "felt/scene/Scene.h"
#include "ui/TimedNotice.h"

namespace desktop {

namespace {
const char* const kFont = "fonts/NotoSansCJKjp-Medium.otf";
constexpr float kFontSize = 26;
constexpr float kMaxBandHeight = 64;
}  // namespace

ShareNotice* ShareNotice::create(const std::string& text) {
    return felt::createAutoreleased(new ShareNotice, text);
}

ShareNotice* ShareNotice::show(const std::string& text) {
    felt::Director* director = felt::Director::peekInstance();
    felt::Scene* scene = director ? director->getRunningScene() : nullptr;
    if (!scene) return nullptr;
    // Loops over a copy, because removing a child changes the scene's own list.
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
    // In the table's free strip, where it hides no card and no button.
    const felt::Rect strip = TimedNotice::tableStrip();
    const float height = std::min(strip.size.height, kMaxBandHeight);
    const float y = strip.getMidY() - height * 0.5f;
    if (felt::ColorLayer* band = felt::ColorLayer::create({0, 0, 0, 190}, win.width, height)) {
        band->setPosition(0, y);
        addChild(band);
    }
    message_ = felt::Label::createWithTTF(text, kFont, kFontSize);
    if (message_) {
        message_->setTextColor({255, 255, 255, 255});
        const felt::Size size = message_->getContentSize();
        // Shrinks a label that would not leave 4 units of the band's height free: in a band 40
        // high, a label of 45 is scaled by 36 / 45 = 0.8.
        if (size.height > height - 4) message_->setScale((height - 4) / size.height);
        message_->setPosition(win.width * 0.5f, y + height * 0.5f);
        addChild(message_);
    }
    runAction(felt::Sequence::create(felt::DelayTime::create(kShowSeconds), felt::FadeOut::create(0.3f),
                                     felt::RemoveSelf::create()));
    return true;
}

}  // namespace desktop
