/*
 * Draws one card as either a frame of the loaded face atlas or the shared back image, and runs its
 * move, flip and removal animations. card.status decides the picture, so code that turns a card
 * sets the status before it redraws. The back image and the face style are static: sprites already
 * on screen keep their old picture until changeBg or changeFaceType is called on them. setFaceType
 * has to run before a face is shown, because it loads the frames that getFileName names.
 */
#include "cards/CardSprite.h"

#include <cstdio>
#include <new>

#include "cards/ParticleUtil.h"
#include "felt/action/Actions.h"
#include "felt/audio/Audio.h"
#include "felt/scene/ParticleSystem.h"
#include "felt/scene/SpriteFrame.h"
#include "felt/scene/SpriteFrameCache.h"

const char* const CARDS_FRAME_NAME = "cards/Card01.plist";
const char* const CARDS_FRAME_NAME2 = "cards/Card02.plist";
const char* const CARDS_FRAME_NAME3 = "cards/Card03.plist";
const char* const CARDS_FRAME_NAME4 = "cards/Card04.plist";

int CardSprite::sCardFaceType = -1;
float CardSprite::sScaleX = 0.97f;
float CardSprite::sScaleY = 0.97f;
float CardSprite::sVolume = 1.0f;
bool CardSprite::sbPlaySE = false;
std::string CardSprite::sBgPath;
bool CardSprite::sbHasBgRect = false;
felt::Rect CardSprite::sBgRect;

namespace {

// The flip's halves, seconds each.
constexpr float kFlipHalf = 0.02f;
// The removal effect's fade, seconds; particles lie above every card (cards use z 0-2).
constexpr float kRemoveFade = 0.15f;
constexpr int kParticleZ = 3;

// Returns null outside 0-3, which covers the initial -1, so the first setFaceType has no old atlas
// to remove.
const char* atlasOf(int faceType) {
    switch (faceType) {
        case 0:
            return CARDS_FRAME_NAME;
        case 1:
            return CARDS_FRAME_NAME2;
        case 2:
            return CARDS_FRAME_NAME3;
        case 3:
            return CARDS_FRAME_NAME4;
        default:
            return nullptr;
    }
}

}  // namespace

void CardSprite::setFaceType(const Settings::CardFaceType& type) {
    const int wanted = static_cast<int>(type);
    if (wanted == sCardFaceType) return;
    auto& cache = felt::SpriteFrameCache::shared();
    // The atlases share their frame names, so the old frames leave the cache before the new ones
    // come in under the same names.
    if (const char* old = atlasOf(sCardFaceType)) cache.removeSpriteFramesFromFile(old);
    sCardFaceType = wanted;
    if (const char* atlas = atlasOf(wanted)) cache.addSpriteFramesWithFile(atlas);
}

CardSprite* CardSprite::create(const Card& card) {
    auto* sprite = new (std::nothrow) CardSprite();
    if (!sprite || !sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->felt::Sprite::setScale(sScaleX, sScaleY);
    sprite->card.number = card.number;
    sprite->card.type = card.type;
    sprite->card.status = card.status;
    // Needs the card fields copied in above: the status chooses face or back, and type and number
    // name the frame.
    sprite->createCard();
    sprite->autorelease();
    return sprite;
}

CardSprite::~CardSprite() = default;

void CardSprite::setScale(felt::Sprite* sprite) {
    if (sprite) sprite->setScale(sScaleX, sScaleY);
}

void CardSprite::playSE() {
    if (sbPlaySE) felt::Audio::shared().play("se/card-turn-over1.ogg", false, sVolume);
}

// The number is padded to two digits, so the seven of hearts gives h07.png and the King of clubs
// c13.png.
std::string CardSprite::getFileName(const Card::Type& type, const int& number) const {
    const char* format = "s%02d.png";
    switch (type) {
        case Card::CLUBS:
            format = "c%02d.png";
            break;
        case Card::DIAMONDS:
            format = "d%02d.png";
            break;
        case Card::HEARTS:
            format = "h%02d.png";
            break;
        default:
            break;
    }
    char name[32];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

void CardSprite::showBack() {
    removeAllChildren();
    if (!sBgPath.empty() && setTexture(sBgPath)) {
        if (sbHasBgRect) setTextureRect(sBgRect);
        return;
    }
    // No back image could be read: a blank card of the face's size, never the face of a hidden card.
    felt::Size size = getContentSize();
    // Without a cached frame for this card the blank keeps the sprite's present content size.
    if (felt::SpriteFrame* face =
            felt::SpriteFrameCache::shared().getSpriteFrame(getFileName(card.type, card.number)))
        size = face->getRect().size;
    // The cast picks the texture overload; setTexture also accepts a path, which a bare nullptr
    // could match too.
    setTexture(static_cast<felt::Texture*>(nullptr));
    setTextureRect(felt::Rect(0, 0, size.width, size.height));
}

void CardSprite::createCard() {
    if (card.status == Card::CLOSING || card.status == Card::NOT_OPENED) {
        showBack();
    } else {
        setSpriteFrame(getFileName(card.type, card.number));
    }
}

void CardSprite::openNoAnimation() {
    card.status = Card::OPENED;
    createCard();
}

void CardSprite::closeNoAnimation() {
    if (card.status != Card::OPENING && card.status != Card::OPENED) return;
    card.status = Card::NOT_OPENED;
    showBack();
}

void CardSprite::changeBg() {
    if (card.status != Card::CLOSING && card.status != Card::NOT_OPENED) return;
    // A card still CLOSING is settled as NOT_OPENED at once; the last callback of its running flip
    // sets the same value later.
    card.status = Card::NOT_OPENED;
    showBack();
}

void CardSprite::changeFaceType() {
    if (card.status != Card::OPENING && card.status != Card::OPENED) return;
    setSpriteFrame(getFileName(card.type, card.number));
}

void CardSprite::touchMoved(const felt::Vec2& delta) {
    setPosition(getPosition() + delta);
}

// The z-order drops only when the glide has ended, so a card the caller raised stays above the
// others on its way.
void CardSprite::moveTo(const felt::Vec2& position, const float& duration) {
    runAction(felt::Sequence::create(felt::MoveTo::create(duration, position),
                                     felt::CallFunc::create([this] { setLocalZOrder(0); })));
}

felt::TimedAction* CardSprite::getOpenAction(const bool& open, const bool& direction) {
    // Both halves turn the same way: a quarter turn edge-on, the new picture, then a quarter turn
    // back from the far side (opening) or from the near side (closing).
    const float delta = open == direction ? 90.0f : -90.0f;
    // With direction true, opening turns from 0 to 90, swaps the picture edge-on, then turns from
    // 270 to 360 and lies flat again. Closing has delta -90 and turns from 0 to -90, then from 90
    // to 0.
    const float secondStart = open && direction ? 270.0f : 90.0f;
    // Set before the flip runs, so createCard in the middle of it finds the new state and draws
    // the new picture.
    card.status = open ? Card::OPENING : Card::CLOSING;
    // A copy, because open is a reference that may no longer be valid when the callbacks run.
    const bool opening = open;
    // The second half is started as a separate action, so the returned sequence ends after about
    // 0.02 s while the whole flip takes about 0.04 s. A caller that waits only for the sequence
    // still finds OPENING or CLOSING in the status.
    auto* secondHalf = felt::CallFunc::create([this, opening, delta, secondStart] {
        createCard();
        runAction(felt::Sequence::create(felt::OrbitTurn::create(kFlipHalf, secondStart, delta),
                                         felt::CallFunc::create([this, opening] {
                                             card.status = opening ? Card::OPENED : Card::NOT_OPENED;
                                         })));
    });
    return felt::Sequence::create(felt::OrbitTurn::create(kFlipHalf, 0.0f, delta), secondHalf);
}

void CardSprite::dispParticleAndRemove() {
    if (felt::ParticleSystem* particles = ParticleUtil::get()) {
        // The particles join the parent, not the card, so they outlive the card's fade and
        // removal. A card without a parent gets none.
        if (felt::Node* parent = getParent()) {
            particles->setPosition(getPosition());
            parent->addChild(particles, kParticleZ);
        }
    }
    if (sbPlaySE) felt::Audio::shared().play("se/card-put1.ogg", false, sVolume);
    runAction(felt::Sequence::create(felt::FadeOut::create(kRemoveFade), felt::RemoveSelf::create()));
}
