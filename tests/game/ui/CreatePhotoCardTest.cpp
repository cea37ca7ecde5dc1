/*
 * Drives the dialog that composes a card back from a stored colour or a prepared photo, saves it
 * as an image on a worker and reports the outcome through a callback. Each test first puts the
 * colour or the photo path into the key-value store, then opens the composer and steps frames
 * until the result arrives. After that it looks at the stored keys, the written file, the status
 * label and the composer's lifetime. Failures are provoked by a directory standing where the file
 * should go.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "felt/backend/ImageFile.h"
#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "felt/render/Image.h"
#include "felt/render/TextureCache.h"
#include "felt/scene/Label.h"
#include "felt/scene/Sprite.h"
#include "game/ui/DialogFixture.h"
#include "store/Settings.h"
#include "ui/CreatePhotoCard.h"

namespace {

using dialogtest::DialogFixture;

// The two arguments of one callback, kept in order of arrival so that a test can compare the whole
// history.
struct Result {
    bool saved;
    bool fromColor;
    bool operator==(const Result&) const = default;
};

// Collects what each composer reports in results; the waiting helpers only watch how long that
// list is.
class CreatePhotoCardTest : public DialogFixture {
protected:
    CreatePhotoCard* open(bool fromColor, felt::Language language = felt::Language::ENGLISH) {
        // create() returns null when there is nothing to compose from; the null is passed on and
        // the table stays as it was. The callback holds this fixture, so a result must arrive
        // while the test is still running.
        CreatePhotoCard* composer =
            CreatePhotoCard::create(fromColor, language, [this](const bool& saved, const bool& colour) {
                results.push_back({saved, colour});
            });
        if (composer) table->addChild(composer, 102);
        return composer;
    }
    // Steps frames until `count` results have been reported (the file is written on a worker).
    void waitForResults(std::size_t count) {
        // Ten seconds bound the wait, so a lost result ends in a failure and not in a hang. Each
        // turn steps a frame and then sleeps for a millisecond to give the worker time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (results.size() < count && std::chrono::steady_clock::now() < deadline) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Also fails when more results than expected have come in. A fatal assertion leaves only
        // this helper; the calling test goes on.
        ASSERT_EQ(results.size(), count) << "no result in time";
    }
    void waitForResult(CreatePhotoCard* composer) {
        // Counts from the results present now, so call it before the awaited one has been
        // delivered. Earlier results may stay in the list.
        waitForResults(results.size() + 1);
        EXPECT_FALSE(composer->isSavePending());
    }
    void storeCardColour(felt::Color3B colour) {
        felt::KeyValueStore& store = felt::KeyValueStore::shared();
        // The colour is stored as one key per channel; tests set it before they open the composer.
        store.setInt("c_c_r_key", colour.r);
        store.setInt("c_c_g_key", colour.g);
        store.setInt("c_c_b_key", colour.b);
    }
    // A photo prepared by the host, of the card's size.
    std::string hostPhoto(felt::Color4B colour) {
        const std::string path = dir.file("host_photo.png");
        EXPECT_TRUE(felt::saveImagePng(felt::Image(90, 128, colour), path));
        // This key leads the composer to the photo; without it a photo back is refused.
        felt::KeyValueStore::shared().setString("card_img_key", path);
        return path;
    }

    std::vector<Result> results;
};

// Inside the card rectangle (55, 0, 90, 128) of the saved image the frame's opaque pixels lie over
// the colour; outside it the image is transparent.
void expectColourCard(const felt::Image& saved, felt::Color3B colour) {
    // The frame is loaded from the assets and serves as the mask that tells which rule applies to
    // each pixel.
    const auto frame = felt::loadImageFile(felt::FileService::shared().fullPathForAsset("card_frame.png"));
    ASSERT_TRUE(frame);
    ASSERT_EQ(saved.width, 145);
    ASSERT_EQ(saved.height, 164);
    int colourPixels = 0;
    for (int y = 0; y < saved.height; ++y) {
        for (int x = 0; x < saved.width; ++x) {
            const felt::Color4B got = saved.pixelAt(x, y);
            // The card takes columns 55 to 144 and rows 0 to 127 of the 145 x 164 image, which
            // leaves 55 columns beside it and 36 rows that must be fully transparent.
            const bool inCard = x >= 55 && y < 128;
            if (!inCard) {
                ASSERT_EQ(got.a, 0) << x << "," << y;
                continue;
            }
            const felt::Color4B framePixel = frame->pixelAt(x - 55, y);
            // The colour rectangle is 82 x 118.6 around the card's centre; its edge pixels blend.
            const bool inColour = x >= 60 && x <= 140 && y >= 6 && y <= 122;
            // Only fully opaque and fully clear frame pixels are compared; the half-transparent
            // ones mix with what lies below and have no fixed value.
            if (framePixel.a == 255) {
                ASSERT_EQ(got, framePixel) << x << "," << y;
            } else if (framePixel.a == 0 && inColour) {
                ASSERT_EQ(got, felt::Color4B(colour, 255)) << x << "," << y;
                ++colourPixels;
            }
        }
    }
    // The tested range holds 81 x 117 = 9477 pixels. Without a minimum, a frame that hid the
    // colour would pass with nothing compared.
    EXPECT_GT(colourPixels, 70 * 100) << "the card is mostly the colour";
}

TEST_F(CreatePhotoCardTest, ColourBackIsSavedRecordedAndReported) {
    storeCardColour({200, 30, 40});
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    // Set beforehand so that the check after the save can show that the composer leaves the
    // selection alone.
    store.setInt("cardBgTypeKey", 1);
    CreatePhotoCard* composer = open(true);
    ASSERT_NE(composer, nullptr);
    EXPECT_TRUE(composer->isSavePending());
    EXPECT_EQ(composer->getLabel()->getString(), "Saving image");
    EXPECT_EQ(composer->getLabel()->getPosition(), felt::Vec2(320, 100));
    EXPECT_EQ(composer->getPhoto()->getPosition(), felt::Vec2(100, 100));
    EXPECT_EQ(composer->getFrame()->getPosition(), felt::Vec2(100, 100));

    waitForResult(composer);
    EXPECT_EQ(results, (std::vector<Result>{{true, true}}));
    const std::string path = dir.file(SAVE_COLOR_FILE_NAME);
    EXPECT_EQ(store.getString("c_c_p_key", ""), path);
    EXPECT_EQ(store.getInt("cardBgTypeKey", -1), 1) << "the owner selects the new back";
    EXPECT_EQ(composer->getLabel()->getString(), "Image saved");
    const auto saved = felt::loadImageFile(path);
    ASSERT_TRUE(saved);
    expectColourCard(*saved, {200, 30, 40});

    // At 60 frames a second, 170 frames are 2.83 s and the further 12 make 3.03 s, so the two
    // checks stand on either side of the removal.
    frames(170);
    EXPECT_EQ(composer->getParent(), table);
    frames(12);
    EXPECT_TRUE(table->getChildren().empty()) << "gone 3.0 s after the result";
}

TEST_F(CreatePhotoCardTest, SecondColourReplacesTheCachedImage) {
    storeCardColour({200, 30, 40});
    waitForResult(open(true));
    const std::string path = dir.file(SAVE_COLOR_FILE_NAME);
    // The reference keeps the sprite and its texture alive while the second save runs to the same
    // path.
    felt::RefPtr<felt::Sprite> shown(felt::Sprite::create(path));  // the table shows the first back
    ASSERT_TRUE(shown);

    storeCardColour({10, 200, 90});
    waitForResult(open(true));
    EXPECT_EQ(results, (std::vector<Result>{{true, true}, {true, true}}));
    // Reads the texture the old sprite already holds, without loading the path again, so the new
    // image must reach sprites that are on the table.
    expectColourCard(shown->getTexture()->getImage(), {10, 200, 90});
}

TEST_F(CreatePhotoCardTest, FailedSaveFallsBackToTheFirstPreset) {
    struct Case {
        bool fromColor;
        const char* file;
        // The keys that must be gone after the failure; those of the other kind of back have to
        // survive.
        std::vector<const char*> removed;
    };
    for (const Case& c :
         {Case{true, SAVE_COLOR_FILE_NAME, {"c_c_p_key", "c_c_r_key", "c_c_g_key", "c_c_b_key"}},
          Case{false, SAVE_PHOTO_FILE_NAME, {"p_card_img_key"}}}) {
        SCOPED_TRACE(c.file);
        results.clear();
        felt::KeyValueStore& store = felt::KeyValueStore::shared();
        storeCardColour({1, 2, 3});
        store.setString("c_c_p_key", dir.file("old_colour.png"));
        store.setString("p_card_img_key", dir.file("old_photo.png"));
        // Starts from a value other than 0, so the 0 expected below can only come from the
        // fallback.
        store.setInt("cardBgTypeKey", c.fromColor ? 3 : 4);
        hostPhoto({0, 0, 255, 255});
        // A directory where the image should go: the write fails, for root too.
        std::filesystem::create_directories(dir.file(c.file));

        CreatePhotoCard* composer = open(c.fromColor, felt::Language::JAPANESE);
        ASSERT_NE(composer, nullptr);
        // Taken before the result is awaited. Removing up to four keys and resetting the type must
        // together cost a single file write.
        const auto writes = store.getFileWrites();
        waitForResult(composer);
        EXPECT_EQ(results, (std::vector<Result>{{false, c.fromColor}}));
        EXPECT_EQ(store.getFileWrites(), writes + 1) << "the keys taken back are written at once";
        for (const char* key : c.removed) EXPECT_FALSE(store.hasKey(key)) << key;
        EXPECT_EQ(store.getInt("cardBgTypeKey", -1), 0);
        EXPECT_EQ(composer->getLabel()->getString(), "画像の保存に失敗しました。");
        if (c.fromColor) {
            EXPECT_EQ(Settings::getBgColor(true), felt::Color3B(0, 0, 0)) << "the colour's defaults again";
            EXPECT_TRUE(store.hasKey("p_card_img_key"));
        } else {
            EXPECT_TRUE(store.hasKey("c_c_p_key"));
        }
        std::filesystem::remove_all(dir.file(c.file));
        // Takes the finished composer off the table so that the next case starts with an empty
        // one.
        table->removeAllChildren();
    }
}

TEST_F(CreatePhotoCardTest, PhotoBackNeedsThePreparedPhoto) {
    // Both refusals come straight from create(), so no composer is added and no result is
    // reported.
    EXPECT_EQ(open(false), nullptr) << "no photo path stored";
    felt::KeyValueStore::shared().setString("card_img_key", dir.file("missing.png"));
    EXPECT_EQ(open(false), nullptr) << "a photo that cannot be read";
    EXPECT_TRUE(table->getChildren().empty());

    hostPhoto({0, 0, 255, 255});
    CreatePhotoCard* composer = open(false, felt::Language::JAPANESE);
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->getLabel()->getString(), "保存中");
    waitForResult(composer);
    EXPECT_EQ(results, (std::vector<Result>{{true, false}}));
    const std::string path = dir.file(SAVE_PHOTO_FILE_NAME);
    EXPECT_EQ(felt::KeyValueStore::shared().getString("p_card_img_key", ""), path);
    EXPECT_EQ(composer->getLabel()->getString(), "画像を保存しました。");
    const auto saved = felt::loadImageFile(path);
    ASSERT_TRUE(saved);
    // A photo back has the same canvas as a colour back, with the card in the same place.
    EXPECT_EQ(saved->width, 145);
    EXPECT_EQ(saved->height, 164);
}

TEST_F(CreatePhotoCardTest, PhotoStaysInsideTheFramesRoundedCorners) {
    hostPhoto({0, 0, 255, 255});
    waitForResult(open(false));
    const auto saved = felt::loadImageFile(dir.file(SAVE_PHOTO_FILE_NAME));
    const auto frame = felt::loadImageFile(felt::FileService::shared().fullPathForAsset("card_frame.png"));
    ASSERT_TRUE(saved && frame);
    // The middle of the card: 55 + 45 across and 64 down.
    EXPECT_EQ(saved->pixelAt(100, 64), felt::Color4B(0, 0, 255, 255)) << "the photo fills the card";
    // The corners are given in the frame's own coordinates, hence the 55 added for the saved
    // image. The frame is checked first: only where it is clear does an alpha of 0 prove that the
    // photo was cut off.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{89, 0}, std::pair{0, 127}, std::pair{89, 127}}) {
        ASSERT_EQ(frame->pixelAt(x, y).a, 0) << "the frame's corners are round";
        EXPECT_EQ(saved->pixelAt(55 + x, y).a, 0) << "no square photo corner at " << x << "," << y;
    }
}

TEST_F(CreatePhotoCardTest, StatusTextKeepsClearOfTheCard) {
    for (felt::Language language : {felt::Language::ENGLISH, felt::Language::JAPANESE}) {
        for (bool fails : {false, true}) {
            SCOPED_TRACE(std::string(language == felt::Language::JAPANESE ? "ja" : "en") + (fails ? " failed" : " saved"));
            // The directory blocks the write and so brings up the failure text.
            if (fails) std::filesystem::create_directories(dir.file(SAVE_COLOR_FILE_NAME));
            storeCardColour({200, 30, 40});
            CreatePhotoCard* composer = open(true, language);
            ASSERT_NE(composer, nullptr);
            for (int pass = 0; pass < 2; ++pass) {  // saving, then the result
                const felt::Label* label = composer->getLabel();
                // The label is positioned by its centre, so half its width gives both edges. It is
                // measured anew in each pass because the text changes with the result.
                const float half = label->getContentSize().width / 2;
                // The frame's centre at 100 plus half of 90 puts the card's edge at 145, so the
                // text may begin at 155. A label centred at 320 can then be at most 330 wide.
                const float cardRight = composer->getFrame()->getPositionX() + 45;
                EXPECT_GE(label->getPositionX() - half, cardRight + 10) << label->getString();
                EXPECT_LE(label->getPositionX() + half, 620) << label->getString() << " within the panel";
                EXPECT_FLOAT_EQ(label->getPositionY(), 100);
                if (pass == 0) waitForResult(composer);
            }
            // Needed after both outcomes: a leftover directory would make the next save fail, and
            // a leftover image would keep the directory from being created.
            std::filesystem::remove_all(dir.file(SAVE_COLOR_FILE_NAME));
            table->removeAllChildren();
        }
    }
}

TEST_F(CreatePhotoCardTest, ClosedEarlyTheResultIsStillRecorded) {
    storeCardColour({200, 30, 40});
    CreatePhotoCard* composer = open(true);
    ASSERT_NE(composer, nullptr);

    tap({320, 600});
    EXPECT_EQ(tableTouches, 1) << "a tap above the panel is not the composer's";
    EXPECT_EQ(composer->getParent(), table);

    tap({320, 40});  // on the panel: closes at once, while the save is still running
    EXPECT_TRUE(table->getChildren().empty());
    // The composer is already off the table here, yet the pointer is still valid because a
    // composer keeps itself alive while it saves.
    ASSERT_TRUE(composer->isSavePending());
    composer = nullptr;  // only its own reference keeps it alive now
    // waitForResult() would use the composer after the wait, when it may be gone, so only the list
    // is watched.
    waitForResults(1);
    EXPECT_EQ(results, (std::vector<Result>{{true, true}}));
    EXPECT_EQ(felt::KeyValueStore::shared().getString("c_c_p_key", ""), dir.file(SAVE_COLOR_FILE_NAME));
    EXPECT_TRUE(table->getChildren().empty());
    // Well past the time at which an open composer would remove itself, so anything still
    // scheduled would have run by now.
    frames(200);  // the pool drops the composer; nothing of it runs any more
    EXPECT_EQ(tableTouches, 1);
}

TEST_F(CreatePhotoCardTest, OwnerReplacedWhileSavingStillGetsTheResult) {
    storeCardColour({200, 30, 40});
    felt::Layer* owner = felt::Layer::create();
    table->addChild(owner);
    int reported = 0;
    // The callback uses the owner itself, so the owner has to stay alive until the result arrives,
    // although its scene is replaced before that.
    CreatePhotoCard* composer =
        CreatePhotoCard::create(true, felt::Language::ENGLISH, [&reported, owner](const bool&, const bool&) {
            owner->getChildByTag(9);  // the owner looks for its theme dialog
            ++reported;
        });
    ASSERT_NE(composer, nullptr);
    owner->addChild(composer, 102);

    director->runScene(felt::Scene::create());  // a new game: the old table goes
    // The fixture's pointer would otherwise refer to a table that goes away with the old scene.
    table = nullptr;
    frames(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // This composer reports to its own callback and not to results, so the shared waiting helpers
    // would not notice it.
    while (reported == 0 && std::chrono::steady_clock::now() < deadline) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Exactly one report: the change of scene neither swallows the result nor doubles it.
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(felt::KeyValueStore::shared().getString("c_c_p_key", ""), dir.file(SAVE_COLOR_FILE_NAME));
    // Runs on after the report so that whatever is released then is released inside the test.
    frames(2);
}

}  // namespace
