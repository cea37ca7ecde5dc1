// The on-screen card: a sprite that carries one Card and shows its face (a frame of the face atlas
// loaded now) or the shared card back. It also owns the card-level animations the tableau and the
// stock use: moving to a point, the two-half flip and the removal effect.
//
// Ownership: a card sprite is a scene object owned by its parent (the table layer); the tableau and
// the stock only point at the sprites they use. Game thread only, statics included.
#pragma once

#include <string>

#include "cards/Card.h"
#include "felt/action/Action.h"
#include "felt/base/Geometry.h"
#include "felt/scene/Sprite.h"
#include "store/Settings.h"

// Face atlases, one per Settings::CardFaceType 0-3; every atlas has the frames c01.png ... s13.png.
extern const char* const CARDS_FRAME_NAME;   // "cards/Card01.plist"
extern const char* const CARDS_FRAME_NAME2;  // "cards/Card02.plist"
extern const char* const CARDS_FRAME_NAME3;  // "cards/Card03.plist"
extern const char* const CARDS_FRAME_NAME4;  // "cards/Card04.plist"

class CardSprite : public felt::Sprite {
public:
    // Face style whose atlas is in the sprite-frame cache; -1 before the first setFaceType.
    static int sCardFaceType;
    // Scale given to every card sprite (the card-size settings).
    static float sScaleX;
    static float sScaleY;
    // Volume (0..1) of the card sounds, and whether they play at all.
    static float sVolume;
    static bool sbPlaySE;
    // Image file of the card back; when sbHasBgRect only sBgRect (texture pixels) of it is shown.
    static std::string sBgPath;
    static bool sbHasBgRect;
    static felt::Rect sBgRect;

    // Swaps the face atlas in the frame cache (nothing when `type` is loaded already). Sprites that
    // show a face keep their picture until changeFaceType.
    static void setFaceType(const Settings::CardFaceType& type);
    // A sprite showing `card` (face or back by its status), scaled by (sScaleX, sScaleY); autoreleased.
    static CardSprite* create(const Card& card);
    // Applies (sScaleX, sScaleY) to any sprite; nothing for null.
    static void setScale(felt::Sprite* sprite);
    using felt::Sprite::setScale;
    // "se/card-turn-over1.ogg" once at sVolume when sbPlaySE.
    static void playSE();

    ~CardSprite() override;

    // The face frame name: "c%02d.png" for clubs, "d" diamonds, "h" hearts, "s" for every other type.
    std::string getFileName(const Card::Type& type, const int& number) const;
    // Shows what card.status asks for: the back (CLOSING, NOT_OPENED) or the face (OPENING, OPENED).
    void createCard();
    // Face up at once.
    void openNoAnimation();
    // Face down at once; a face-down card is left alone.
    void closeNoAnimation();
    // Shows the current back again (after another back was chosen); a face-up card is left alone.
    void changeBg();
    // Shows the face again from the atlas loaded now; a face-down card is left alone.
    void changeFaceType();
    // Moves the sprite by `delta` points (dragging).
    void touchMoved(const felt::Vec2& delta);
    // Glides to `position` in `duration` seconds, then drops back to local z-order 0.
    void moveTo(const felt::Vec2& position, const float& duration);
    // The first half of the flip (0.02 s), not yet run; sets the status to OPENING or CLOSING at once.
    // When the half ends the new picture is shown and the second half (0.02 s) is started on this
    // sprite, after which the status becomes OPENED or NOT_OPENED. Callers pass `direction` true.
    felt::TimedAction* getOpenAction(const bool& open, const bool& direction);

    Card* getCard() { return &card; }
    const Card* getCard() const { return &card; }
    // The card map of the embedded card ("num", "type", "status").
    void getValueMap(VariantMap& map) const { card.getValueMap(map); }

    // The removal effect: particles at this position (z-order 3 in the parent) when a particle file is
    // set, "se/card-put1.ogg" when sounds are on, a 0.15 s fade-out, then the sprite removes itself.
    void dispParticleAndRemove();

protected:
    CardSprite() = default;

private:
    void showBack();

    Card card;
};
