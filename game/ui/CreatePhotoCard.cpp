#include "ui/CreatePhotoCard.h"

#include <algorithm>

#include "felt/action/Actions.h"
#include "felt/core/Director.h"
#include "felt/event/EventDispatcher.h"
#include "felt/event/Touch.h"
#include "felt/io/KeyValueStore.h"
#include "felt/render/TextureCache.h"
#include "felt/scene/Label.h"
#include "felt/scene/RenderTexture.h"
#include "felt/scene/Sprite.h"
#include "store/Settings.h"
#include "ui/Captions.h"

const char* const SAVE_COLOR_FILE_NAME = "colored_card.png";
const char* const SAVE_PHOTO_FILE_NAME = "photo_card.png";

namespace {
const char* const kFont = "fonts/NotoSansCJKjp-Medium.otf";
constexpr float kFontSize = 32;
constexpr felt::Color4B kTextColour{53, 53, 53, 255};
constexpr felt::Vec2 kCardCentre{100, 100};
// The card picture: a little smaller than the 90 x 128 frame, so the frame's rounded border closes
// it. A photo is fitted into the same area: at its full 90 x 128 its square corners would show
// outside the frame's rounded ones.
constexpr felt::Rect kCardPictureRect{0, 0, 82, 118.6f};
constexpr float kTextGap = 15;  // between the card's frame and the status text

// Centres the status text on the panel, or moves it right just far enough to clear the card.
void placeStatus(felt::Label* label, float centreX, float cardRight) {
    const float width = label->getContentSize().width;  // also lays the glyphs out before the first draw
    label->setPosition(std::max(centreX, cardRight + kTextGap + width * 0.5f), 100);
}
}  // namespace

CreatePhotoCard* CreatePhotoCard::create(const bool& fromColor, const felt::Language& language,
                                         const Callback& callback) {
    auto* layer = new CreatePhotoCard;
    layer->fromColor = fromColor;
    layer->language = language;
    layer->callback = callback;
    return felt::createAutoreleased(layer);
}

CreatePhotoCard::~CreatePhotoCard() {
    if (touchListener_) {
        touchListener_->onTouchBegan = nullptr;
        touchListener_->onTouchEnded = nullptr;
        if (felt::Director* director = felt::Director::peekInstance())
            if (felt::EventDispatcher* events = director->getEventDispatcher())
                events->removeListener(touchListener_.get());
    }
    if (photo) photo->release();
    if (frame) frame->release();
    if (label) label->release();
}

bool CreatePhotoCard::init() {
    if (!Layer::init()) return false;
    const felt::Size win = felt::Director::getInstance()->getWinSize();
    const bool japanese = language == felt::Language::JAPANESE;

    // The picture first: a photo back without a prepared photo makes no panel at all.
    felt::Sprite* picture = nullptr;
    if (fromColor) {
        picture = felt::Sprite::create();
        picture->setTextureRect(kCardPictureRect);
        picture->setColor(Settings::getBgColor(true));
    } else {
        const std::string path = felt::KeyValueStore::shared().getString("card_img_key", "");
        if (path.empty()) return false;
        // The host may have overwritten the file under the same name.
        felt::TextureCache::shared().reloadTexture(path);
        picture = felt::Sprite::create(path);
        if (!picture) return false;  // an unreadable photo would make an empty card back
        const felt::Size natural = picture->getContentSize();
        if (natural.width > 0 && natural.height > 0)
            picture->setScale(kCardPictureRect.size.width / natural.width,
                              kCardPictureRect.size.height / natural.height);
    }
    felt::Sprite* cardFrame = felt::Sprite::create("card_frame.png");
    if (!cardFrame) return false;

    // Centred 85 points below the bottom edge: only its upper part shows.
    panel_ = felt::Sprite::create("ui/dlg.png");
    if (!panel_) panel_ = felt::Sprite::create();
    panel_->setPosition(win.width * 0.5f, -85);
    addChild(panel_, 0);
    touchListener_ = felt::TouchListener::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](felt::Touch* touch, felt::Event*) {
        const felt::Vec2 local = panel_->convertToNodeSpace(touch->getLocation());
        const felt::Size size = panel_->getContentSize();
        return felt::Rect(0, 0, size.width, size.height).containsPoint(local);
    };
    touchListener_->onTouchEnded = [this](felt::Touch*, felt::Event*) {
        // A pending save keeps its own reference: closing now loses nothing.
        removeFromParentAndCleanup(true);
    };
    felt::Director::getInstance()->getEventDispatcher()->addListener(touchListener_.get(), panel_);

    picture->setPosition(kCardCentre);
    setPhoto(picture);
    addChild(picture, 0);

    cardFrame->setPosition(kCardCentre);
    setFrame(cardFrame);
    addChild(cardFrame, 0);

    if (felt::Label* status =
            felt::Label::createWithTTF(caption(Caption::SAVING_IMAGE, japanese), kFont, kFontSize)) {
        status->setTextColor(kTextColour);
        placeStatus(status, win.width * 0.5f, kCardCentre.x + cardFrame->getContentSize().width * 0.5f);
        addChild(status, 0);
        setLabel(status);
    }

    const felt::Size frameSize = cardFrame->getContentSize();
    savePhotoCard({kCardCentre.x + frameSize.width * 0.5f, kCardCentre.y + frameSize.height * 0.5f});
    return true;
}

void CreatePhotoCard::onEnter() {
    Layer::onEnter();
    if (savePending_ && !owner_) owner_ = getParent();
}

void CreatePhotoCard::savePhotoCard(const felt::Vec2& size) {
    if (savePending_) return;  // one save at a time: the file name is shared
    savePending_ = true;
    retain();  // released by onSaved, which the save always reaches

    const std::string fileName = fromColor ? SAVE_COLOR_FILE_NAME : SAVE_PHOTO_FILE_NAME;
    felt::RenderTexture* texture =
        felt::RenderTexture::create(static_cast<int>(size.x), static_cast<int>(size.y));
    bool started = false;
    if (texture) {
        // The layer sits at the origin: layer coordinates are texture coordinates.
        texture->beginWithClear({0, 0, 0, 0});
        if (photo) texture->visit(photo);
        if (frame) texture->visit(frame);
        texture->end();
        started = texture->saveToFile(fileName, [this](bool ok, const std::string& fullPath) {
            onSaved(ok ? fullPath : std::string());
        });
    }
    if (!started) {
        // Reported like a failed write, in a later frame as a finished one would be.
        felt::Director::getInstance()->perform([this] { onSaved(std::string()); });
    }
}

void CreatePhotoCard::onSaved(const std::string& fullPath) {
    savePending_ = false;
    const bool japanese = language == felt::Language::JAPANESE;
    // The cached image under this name is older: reloading it is also the test that the new file
    // is readable. A failed write never counts, even when an older file is still there.
    const bool saved = !fullPath.empty() && felt::TextureCache::shared().reloadTexture(fullPath);

    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    {
        // A failed save takes back up to five keys: one write of the file, not five.
        felt::KeyValueStore::Batch batch(store);
        if (saved) {
            store.setString(fromColor ? "c_c_p_key" : "p_card_img_key", fullPath);
        } else if (fromColor) {
            for (const char* key : {"c_c_p_key", "c_c_r_key", "c_c_g_key", "c_c_b_key"}) store.remove(key);
            store.setInt("cardBgTypeKey", 0);
        } else {
            store.remove("p_card_img_key");
            store.setInt("cardBgTypeKey", 0);
        }
    }
    if (callback) {
        const Callback copy = callback;
        copy(saved, fromColor);
    }
    if (label) {
        label->setString(caption(saved ? Caption::IMAGE_SAVED : Caption::IMAGE_SAVE_FAILED, japanese));
        const float cardRight = frame ? frame->getPositionX() + frame->getContentSize().width * 0.5f : 0;
        if (felt::Director* director = felt::Director::peekInstance())
            placeStatus(label, director->getWinSize().width * 0.5f, cardRight);
    }
    // Closed early (a tap, or the owner's scene went away): nothing is left to show.
    if (isRunning())
        runAction(felt::Sequence::create(felt::DelayTime::create(kShowSeconds), felt::RemoveSelf::create()));
    owner_ = nullptr;  // may drop the owner, which lets go of this composer as its child
    release();         // the reference taken when the save began; nothing of this runs after it
}

void CreatePhotoCard::setPhoto(felt::Sprite* value) {
    felt::assignRetained(photo, value);
}

void CreatePhotoCard::setFrame(felt::Sprite* value) {
    felt::assignRetained(frame, value);
}

void CreatePhotoCard::setLabel(felt::Label* value) {
    felt::assignRetained(label, value);
}
