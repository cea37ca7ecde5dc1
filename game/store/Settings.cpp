/*
 * Turns raw stored values into typed settings. Each reader picks its store through storeOf, asks
 * for its keys with a default and converts the answer. Checks differ by setting: the face type and
 * the particle path fall back on unknown numbers, colours are cut to a byte, while the speed, the
 * scales and the background type pass through as stored. The photo path is also tested against the
 * disk and the image loader.
 */
#include "store/Settings.h"

#include "felt/audio/Audio.h"
#include "felt/io/FileService.h"
#include "felt/scene/Sprite.h"

namespace {

felt::KeyValueStore& storeOf(felt::KeyValueStore* store) {
    return store ? *store : felt::KeyValueStore::shared();
}

// Keeps the low eight bits and does not clamp: 300 becomes 44 and -1 becomes 255.
std::uint8_t byte(int value) {
    return static_cast<std::uint8_t>(value & 0xff);
}

}  // namespace

Settings::CardFaceType Settings::getCardFaceType(felt::KeyValueStore* store) {
    const int type = storeOf(store).getInt("cardFaceTypeKey", 0);
    // The range test comes before the cast, so callers get only the four named faces; a stored 7
    // gives FACE0.
    return (type >= FACE1 && type <= FACE3) ? static_cast<CardFaceType>(type) : FACE0;
}

bool Settings::isDispTime(felt::KeyValueStore* store) {
    return storeOf(store).getBool("timeKey", true);
}

float Settings::getVolume(felt::KeyValueStore* store) {
    const float volume = storeOf(store).getFloat("volumeKey", -1.0f);
    // A stored 0 is a real choice, silence, and is returned as such; only negatives ask the sound
    // engine.
    return volume < 0 ? felt::Audio::shared().getEffectsVolume() : volume;
}

bool Settings::isEnabledSound(felt::KeyValueStore* store) {
    return storeOf(store).getBool("soundKey", false);
}

float Settings::getMoveSpeed(felt::KeyValueStore* store) {
    return storeOf(store).getFloat("speedKey", 0.07f);
}

bool Settings::isEnabledCardFlip(felt::KeyValueStore* store) {
    return storeOf(store).getBool("flipKey", true);
}

Settings::BgType Settings::getBgType(const bool& isCard, felt::KeyValueStore* store) {
    // The cast does not check the number, so a switch over the result needs a default branch, as
    // getBgPresetFilePath has.
    return static_cast<BgType>(storeOf(store).getInt(isCard ? "cardBgTypeKey" : "bgTypeKey", 0));
}

std::string Settings::getBgPresetFilePath(const bool& isCard, const int& type, const bool& small) {
    if (isCard) {
        switch (type) {
            case PRESET1:
                return "card_back_green.png";
            case PRESET2:
                return "card_back_red.png";
            default:
                return "card_back.png";
        }
    }
    switch (type) {
        case PRESET1:
            return small ? "background_desrt_s.png" : "background_desrt.png";
        case PRESET2:
            return small ? "background_wood_s.png" : "background_wood.png";
        default:
            return small ? "background_s.png" : "background.png";
    }
}

std::string Settings::getCardBgFilePath(felt::KeyValueStore* store) {
    // The path comes back as stored, with no look at the disk, unlike getPhotoBgFilePath.
    return storeOf(store).getString("c_c_p_key", "");
}

felt::Color3B Settings::getBgColor(const bool& isCard, felt::KeyValueStore* store) {
    felt::KeyValueStore& s = storeOf(store);
    if (isCard) {
        return {byte(s.getInt("c_c_r_key", 0)), byte(s.getInt("c_c_g_key", 0)),
                byte(s.getInt("c_c_b_key", 0))};
    }
    return {byte(s.getInt("c_r_key", 0)), byte(s.getInt("c_g_key", 0)), byte(s.getInt("c_b_key", 0))};
}

std::string Settings::getPhotoBgFilePath(felt::KeyValueStore* store, const bool& isCard, const bool& small) {
    // `isCard` is tested first, so `small` has no effect on a card back.
    const char* key = isCard ? "p_card_img_key" : (small ? "p_back_s_img_key" : "back_img_key");
    const std::string path = storeOf(store).getString(key, "");
    if (path.empty()) return "";
    // The existence check comes first: the texture cache may still hold the image of a deleted file.
    if (!felt::FileService::shared().isFileExist(path)) return "";
    // The probe sprite is autoreleased and dropped; its texture stays cached for the caller.
    return felt::Sprite::create(path) ? path : "";
}

float Settings::getCardScaleX(felt::KeyValueStore* store) {
    return storeOf(store).getFloat("card_s_x_Key", 0.97f);
}

float Settings::getCardScaleY(felt::KeyValueStore* store) {
    return storeOf(store).getFloat("card_s_y_Key", 0.97f);
}

int Settings::getParticleIndex(felt::KeyValueStore* store) {
    return storeOf(store).getInt("particle_key", 4);
}

std::string Settings::getParticlePath(felt::KeyValueStore* store) {
    // With nothing stored the index is 4, so a new store gives "particle_texture4.plist".
    const int index = getParticleIndex(store);
    if (index < 1 || index > 4) return "";
    return "particle_texture" + std::to_string(index) + ".plist";
}
