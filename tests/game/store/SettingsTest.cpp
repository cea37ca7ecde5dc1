/*
 * Checks how the getters of Settings turn raw keys of a KeyValueStore into options of the game:
 * the defaults of an empty store, stored values in and out of range, preset file names and photo
 * paths. A test writes keys into a store, passes its address to a getter and compares the result,
 * so that the key names and fallbacks are pinned here as well. The effects volume of the engine,
 * the shared store and the autorelease pool outlive a single test, which is why the fixture cleans
 * up after each one.
 */
#include "store/Settings.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "felt/audio/Audio.h"
#include "felt/base/Ref.h"
#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "felt/io/Plist.h"
#include "game/store/WritableDir.h"

namespace {

// A 2 x 1 RGBA PNG.
const char kPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x06"
    "\x00\x00\x00\xf4\x22\x7f\x8a\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\x38\x21\x27\xf7\x5f\xee\x84\xdc"
    "\x7f\x00\x10\xd5\x04\x07\x5d\x43\xd2\x36\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

class SettingsTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the pool is drained while the directory with the
    // pictures still exists. The volume is process-wide, and two tests change it to 0.25 and 0.6.
    void TearDown() override {
        felt::Audio::shared().setEffectsVolume(1.0f);
        felt::AutoreleasePool::shared().drain();  // the probe sprites of getPhotoBgFilePath
    }

    // The temporary stream is closed at the end of its statement, so the content is on the disk
    // before the path is returned. Binary mode keeps the picture's bytes unchanged.
    std::string writeFile(const std::string& name, const std::string& content) {
        std::ofstream(dir.file(name), std::ios::binary) << content;
        return dir.file(name);
    }

    // Must stay above `store`: members are initialised in the order of declaration, and the
    // store's path comes from this directory.
    WritableDir dir;
    felt::KeyValueStore store{dir.file("test-settings.plist")};
};

}  // namespace

TEST_F(SettingsTest, FreshInstall) {
    // An unusual value, so that the volume expected below can only come from the engine and not
    // from a constant in Settings.
    felt::Audio::shared().setEffectsVolume(0.25f);
    felt::KeyValueStore* s = &store;
    EXPECT_EQ(Settings::getCardFaceType(s), 0);
    EXPECT_TRUE(Settings::isDispTime(s));
    EXPECT_FALSE(Settings::isEnabledSound(s));
    EXPECT_FLOAT_EQ(Settings::getVolume(s), 0.25f);
    EXPECT_FLOAT_EQ(Settings::getMoveSpeed(s), 0.07f);
    EXPECT_TRUE(Settings::isEnabledCardFlip(s));
    EXPECT_EQ(Settings::getBgType(true, s), Settings::PRESET0);
    EXPECT_EQ(Settings::getBgType(false, s), Settings::PRESET0);
    EXPECT_EQ(Settings::getCardBgFilePath(s), "");
    EXPECT_EQ(Settings::getBgColor(true, s), felt::Color3B::black());
    EXPECT_EQ(Settings::getBgColor(false, s), felt::Color3B::black());
    for (bool isCard : {true, false}) {
        for (bool small : {true, false}) EXPECT_EQ(Settings::getPhotoBgFilePath(s, isCard, small), "");
    }
    EXPECT_FLOAT_EQ(Settings::getCardScaleX(s), 0.97f);
    EXPECT_FLOAT_EQ(Settings::getCardScaleY(s), 0.97f);
    // With no key stored the index is 4, which is different from a stored 0, the choice of no
    // particle.
    EXPECT_EQ(Settings::getParticleIndex(s), 4);
    EXPECT_EQ(Settings::getParticlePath(s), "particle_texture4.plist");
}

TEST_F(SettingsTest, StoredValues) {
    using Check = std::function<void(felt::KeyValueStore*)>;
    // Differs from the volumes stored below (0.5, 0 and -0.5), so the negative case shows that the
    // engine's value was taken.
    felt::Audio::shared().setEffectsVolume(0.6f);
    const std::tuple<const char*, std::function<void(felt::KeyValueStore&)>, Check> cases[] = {
        {"face 2", [](auto& s) { s.setInt("cardFaceTypeKey", 2); },
         [](auto* s) { EXPECT_EQ(Settings::getCardFaceType(s), Settings::FACE2); }},
        {"face 3", [](auto& s) { s.setInt("cardFaceTypeKey", 3); },
         [](auto* s) { EXPECT_EQ(Settings::getCardFaceType(s), Settings::FACE3); }},
        {"face 7", [](auto& s) { s.setInt("cardFaceTypeKey", 7); },
         [](auto* s) { EXPECT_EQ(Settings::getCardFaceType(s), Settings::FACE0); }},
        {"face -1", [](auto& s) { s.setInt("cardFaceTypeKey", -1); },
         [](auto* s) { EXPECT_EQ(Settings::getCardFaceType(s), Settings::FACE0); }},
        {"switches",
         [](auto& s) {
             // Each switch is stored as the opposite of its default in FreshInstall, so a getter
             // that ignored its key would fail.
             s.setBool("timeKey", false), s.setBool("soundKey", true), s.setBool("flipKey", false);
         },
         [](auto* s) {
             EXPECT_FALSE(Settings::isDispTime(s));
             EXPECT_TRUE(Settings::isEnabledSound(s));
             EXPECT_FALSE(Settings::isEnabledCardFlip(s));
         }},
        {"volume 0.5", [](auto& s) { s.setFloat("volumeKey", 0.5f); },
         [](auto* s) { EXPECT_FLOAT_EQ(Settings::getVolume(s), 0.5f); }},
        {"volume 0 is a choice", [](auto& s) { s.setFloat("volumeKey", 0.0f); },
         [](auto* s) { EXPECT_FLOAT_EQ(Settings::getVolume(s), 0.0f); }},
        {"negative volume: the engine's", [](auto& s) { s.setFloat("volumeKey", -0.5f); },
         [](auto* s) { EXPECT_FLOAT_EQ(Settings::getVolume(s), 0.6f); }},
        {"speed and scale",
         [](auto& s) {
             s.setFloat("speedKey", 0.3f), s.setFloat("card_s_x_Key", 1.2f), s.setFloat("card_s_y_Key", 0.8f);
         },
         [](auto* s) {
             EXPECT_FLOAT_EQ(Settings::getMoveSpeed(s), 0.3f);
             EXPECT_FLOAT_EQ(Settings::getCardScaleX(s), 1.2f);
             EXPECT_FLOAT_EQ(Settings::getCardScaleY(s), 0.8f);
         }},
        {"back kinds kept as stored", [](auto& s) { s.setInt("cardBgTypeKey", 4), s.setInt("bgTypeKey", 9); },
         [](auto* s) {
             // Unlike the card face, a kind out of range is not replaced here; getBgPresetFilePath
             // is where such a number falls back to a picture.
             EXPECT_EQ(Settings::getBgType(true, s), 4);
             EXPECT_EQ(Settings::getBgType(false, s), 9);
         }},
        {"background colour leaves the card colour",
         [](auto& s) { s.setInt("c_r_key", 300), s.setInt("c_b_key", 7); },
         [](auto* s) {
             // 300 - 256 = 44 for red; green was not stored and stays at 0.
             EXPECT_EQ(Settings::getBgColor(false, s), felt::Color3B(44, 0, 7));  // 300 truncated to 8 bits
             EXPECT_EQ(Settings::getBgColor(true, s), felt::Color3B::black());
         }},
        {"card colour leaves the background colour",
         [](auto& s) { s.setInt("c_c_g_key", 255), s.setInt("c_c_b_key", -1); },
         [](auto* s) {
             // -1 cut to 8 bits is 255, and red, which was not stored, stays at 0.
             EXPECT_EQ(Settings::getBgColor(true, s), felt::Color3B(0, 255, 255));
             EXPECT_EQ(Settings::getBgColor(false, s), felt::Color3B::black());
         }},
        {"colour card back path", [](auto& s) { s.setString("c_c_p_key", "/x/colored_card.png"); },
         [](auto* s) { EXPECT_EQ(Settings::getCardBgFilePath(s), "/x/colored_card.png"); }},
        {"no particle", [](auto& s) { s.setInt("particle_key", 0); },
         [](auto* s) {
             EXPECT_EQ(Settings::getParticleIndex(s), 0);
             EXPECT_EQ(Settings::getParticlePath(s), "");
         }},
        {"particle 1", [](auto& s) { s.setInt("particle_key", 1); },
         [](auto* s) { EXPECT_EQ(Settings::getParticlePath(s), "particle_texture1.plist"); }},
        {"particle 5", [](auto& s) { s.setInt("particle_key", 5); },
         [](auto* s) {
             // The index is returned as stored even when no file belongs to it; only the path
             // becomes empty.
             EXPECT_EQ(Settings::getParticleIndex(s), 5);
             EXPECT_EQ(Settings::getParticlePath(s), "");
         }},
        {"particle -1", [](auto& s) { s.setInt("particle_key", -1); },
         [](auto* s) { EXPECT_EQ(Settings::getParticlePath(s), ""); }},
    };
    for (const auto& [name, write, check] : cases) {
        SCOPED_TRACE(name);
        // The case name is part of the file name, so names must differ, or a case could start with
        // the values of an earlier one, and must not contain a slash.
        felt::KeyValueStore fresh(dir.file(std::string("case-") + name + ".plist"));
        write(fresh);
        check(&fresh);
    }

    // A null store is the shared one (which follows the writable directory).
    felt::KeyValueStore::shared().setInt("cardFaceTypeKey", 1);
    EXPECT_EQ(Settings::getCardFaceType(), Settings::FACE1);
    // The fixture's own store has no face key, so FACE0 shows that a store passed in is used
    // instead of the shared one.
    EXPECT_EQ(Settings::getCardFaceType(&store), Settings::FACE0);
}

// The columns are isCard, type, small and the expected file. Small changes the name for
// backgrounds only, and a type without a picture of its own gets that of type 0: background type
// 4, small, gives background_s.png.
TEST_F(SettingsTest, PresetFiles) {
    const std::tuple<bool, int, bool, const char*> cases[] = {
        {true, 0, false, "card_back.png"},          {true, 1, false, "card_back_green.png"},
        {true, 2, false, "card_back_red.png"},      {true, 2, true, "card_back_red.png"},
        {true, 3, false, "card_back.png"},          {true, 4, true, "card_back.png"},
        {true, -1, false, "card_back.png"},         {false, 0, false, "background.png"},
        {false, 0, true, "background_s.png"},       {false, 1, false, "background_desrt.png"},
        {false, 1, true, "background_desrt_s.png"}, {false, 2, false, "background_wood.png"},
        {false, 2, true, "background_wood_s.png"},  {false, 3, false, "background.png"},
        {false, 4, true, "background_s.png"},       {false, 99, false, "background.png"},
    };
    for (const auto& [isCard, type, small, file] : cases) {
        EXPECT_EQ(Settings::getBgPresetFilePath(isCard, type, small), file)
            << isCard << " " << type << " " << small;
    }
}

TEST_F(SettingsTest, PhotoPathsAreTrustedOnlyWhenTheImageLoads) {
    // The length is passed because the picture contains zero bytes, at which a string built from
    // the pointer alone would end; the -1 drops the literal's closing zero.
    const std::string card = writeFile("photo_card.png", std::string(kPng, sizeof kPng - 1));
    const std::string thumb = writeFile("back_thum.png", std::string(kPng, sizeof kPng - 1));
    const std::string junk = writeFile("junk.png", "not an image");
    store.setString("p_card_img_key", card);
    store.setString("p_back_s_img_key", thumb);
    store.setString("back_img_key", junk);

    // This read has to come before the deletion below, since it is the one that loads the card
    // picture.
    EXPECT_EQ(Settings::getPhotoBgFilePath(&store, true, false), card);
    EXPECT_EQ(Settings::getPhotoBgFilePath(&store, true, true), card) << "small is for backgrounds only";
    EXPECT_EQ(Settings::getPhotoBgFilePath(&store, false, true), thumb);
    EXPECT_EQ(Settings::getPhotoBgFilePath(&store, false, false), "") << "not an image";

    // Deleted after it was loaded once: the texture cache must not vouch for it.
    ASSERT_TRUE(felt::FileService::shared().removeFile(card));
    EXPECT_EQ(Settings::getPhotoBgFilePath(&store, true, false), "");

    // A path at which there was never a file, as opposed to the unreadable picture stored under
    // this key before.
    store.setString("back_img_key", dir.file("missing.png"));
    EXPECT_EQ(Settings::getPhotoBgFilePath(&store, false, false), "");
}

// A data directory whose name is not UTF-8 (Latin-1 here): the photo path stored under it comes back
// byte for byte after a restart, so the picked background is still found, and the settings file is
// still a valid UTF-8 XML document.
TEST_F(SettingsTest, PhotoPathsUnderANameThatIsNotUtf8SurviveARestart) {
    // Two different obstacles for XML: \xE9 followed by a hyphen is not valid UTF-8, and \x01 is a
    // control character that XML 1.0 does not allow even as a character reference.
    const std::string folder = dir.file("jos\xE9-\x01");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string photo = folder + "/back_thum.png";
    std::ofstream(photo, std::ios::binary) << std::string(kPng, sizeof kPng - 1);
    const std::string settingsPath = folder + "/settings.plist";
    {
        // The block ends this store before the next one opens the same file, so `after` has to get
        // its values from the disk.
        felt::KeyValueStore before(settingsPath);
        ASSERT_TRUE(before.setString("back_img_key", photo));
        ASSERT_TRUE(before.setString("p_back_s_img_key", photo));
    }
    felt::KeyValueStore after(settingsPath);  // the next start
    EXPECT_EQ(after.getString("back_img_key"), photo);
    // More than the string comparison above: the getter returns the path only if the picture at it
    // can be loaded.
    EXPECT_EQ(Settings::getPhotoBgFilePath(&after, false, false), photo);
    EXPECT_EQ(Settings::getPhotoBgFilePath(&after, false, true), photo);

    // A failed read becomes an empty text, which is no XML document, so it shows up as a failed
    // parse below.
    const std::string xml = felt::FileService::readBytes(settingsPath, 1 << 20).value_or("");
    felt::VariantMap read;
    EXPECT_TRUE(felt::plist::parseWithXmlReader(xml, read)) << xml;
    EXPECT_EQ(xml.find('\xE9'), std::string::npos) << "no raw Latin-1 byte in the document";
}
