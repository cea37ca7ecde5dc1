// Static readers of the look-and-feel settings in the key-value store, with their defaults and the
// preset file names the stored numbers stand for. Nothing is cached: every call reads the store.
// A null store means the shared one.
#pragma once

#include <string>

#include "felt/base/Geometry.h"
#include "felt/io/KeyValueStore.h"

class Settings {
public:
    // The kind of a card back ("cardBgTypeKey") or of the table background ("bgTypeKey"). A stored
    // value outside 0-4 is kept as read; it maps to the PRESET0 files.
    enum BgType : int {
        PRESET0 = 0,  // "card_back.png" / "background.png"
        PRESET1 = 1,  // "card_back_green.png" / "background_desrt.png"
        PRESET2 = 2,  // "card_back_red.png" / "background_wood.png"
        COLOR = 3,    // a card back made from a colour / a flat colour
        PHOTO = 4,    // a card back made from a photo / a photo
    };
    // The four face artworks.
    enum CardFaceType : int { FACE0 = 0, FACE1 = 1, FACE2 = 2, FACE3 = 3 };

    Settings() = delete;

    // "cardFaceTypeKey", default 0; anything but 1, 2, 3 reads as 0.
    static CardFaceType getCardFaceType(felt::KeyValueStore* store = nullptr);
    // "timeKey", default true: show the game clock.
    static bool isDispTime(felt::KeyValueStore* store = nullptr);
    // "volumeKey", default -1: a negative (never chosen) volume reads as the sound engine's current
    // effects volume.
    static float getVolume(felt::KeyValueStore* store = nullptr);
    // "soundKey", default false.
    static bool isEnabledSound(felt::KeyValueStore* store = nullptr);
    // "speedKey", default 0.07: seconds of one card move.
    static float getMoveSpeed(felt::KeyValueStore* store = nullptr);
    // "flipKey", default true.
    static bool isEnabledCardFlip(felt::KeyValueStore* store = nullptr);
    // "cardBgTypeKey" when `isCard`, else "bgTypeKey"; default 0; the stored integer unchanged.
    static BgType getBgType(const bool& isCard, felt::KeyValueStore* store = nullptr);
    // The preset file of `type` (1 and 2 as themselves, any other as 0): the card back when `isCard`
    // (`small` ignored), else the background or its thumbnail when `small`.
    static std::string getBgPresetFilePath(const bool& isCard, const int& type, const bool& small);
    // "c_c_p_key", default "": the composed colour card back.
    static std::string getCardBgFilePath(felt::KeyValueStore* store = nullptr);
    // "c_c_r_key"/"c_c_g_key"/"c_c_b_key" when `isCard`, else "c_r_key"/"c_g_key"/"c_b_key"; default
    // 0 each, each truncated to 8 bits.
    static felt::Color3B getBgColor(const bool& isCard, felt::KeyValueStore* store = nullptr);
    // "p_card_img_key" when `isCard`, else "p_back_s_img_key" when `small`, else "back_img_key": the
    // stored path when the file exists and an image sprite can be made from it, else "".
    static std::string getPhotoBgFilePath(felt::KeyValueStore* store, const bool& isCard, const bool& small);
    // "card_s_x_Key" / "card_s_y_Key", default 0.97.
    static float getCardScaleX(felt::KeyValueStore* store = nullptr);
    static float getCardScaleY(felt::KeyValueStore* store = nullptr);
    // "particle_key", default 4: 0 none, 1-4 a particle definition.
    static int getParticleIndex(felt::KeyValueStore* store = nullptr);
    // "particle_texture1.plist" ... "particle_texture4.plist" for 1-4, else "".
    static std::string getParticlePath(felt::KeyValueStore* store = nullptr);
};
