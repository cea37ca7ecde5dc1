/*
 * Exercises the theme dialog, where the player picks a card back, background, removal effect, card
 * face and card size. Tests tap an item or call the methods that report a new image or colour,
 * then check three things that must agree: the stored key, the mark on the chosen item and whether
 * the item can be selected. Items are found by tag in a scrolling list, so the helpers reveal them
 * first, and animations need frames to finish before positions are compared. Colour and gallery
 * items only ask the host, and closing calls the owner before the dialog goes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/ParticleUtil.h"
#include "felt/backend/ImageFile.h"
#include "felt/io/KeyValueStore.h"
#include "felt/render/Image.h"
#include "felt/scene/ParticleSystem.h"
#include "felt/ui/Button.h"
#include "felt/ui/ListView.h"
#include "felt/ui/Slider.h"
#include "game/ui/DialogFixture.h"
#include "store/Settings.h"
#include "ui/ThemeLayer.h"

namespace {

using dialogtest::DialogFixture;
using Item = ThemeLayer::ItemSprite;

// The centres follow 75 + 110 * index: index 2 is at 295, index 3 at 405 and index 4 at 515. The
// mark positions expected below come from this row.
const std::vector<int> kPositions{75, 185, 295, 405, 515};  // five 90-point items from x = 30, 65 apart

// Adds helpers to open the dialog, tap its items and make image files. The effect path in
// ParticleUtil is static and picking an effect changes it, so it is emptied both before and after
// each test.
class ThemeLayerTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        ParticleUtil::setPath("");
    }
    void TearDown() override {
        ParticleUtil::setPath("");
        DialogFixture::TearDown();
    }

    ThemeLayer* open(ThemeLayer::Callback callback = nullptr) {
        ThemeLayer* layer = ThemeLayer::create(felt::Language::ENGLISH, std::move(callback));
        EXPECT_NE(layer, nullptr);
        // Tag 9 lets the close test look for the dialog through the table.
        table->addChild(layer, 102, 9);
        frames(1);
        return layer;
    }
    Item* item(ThemeLayer* layer, int tag) {
        Item* found = findTagged<Item>(layer->getList(), tag);
        EXPECT_NE(found, nullptr) << "no item " << tag;
        if (found) reveal(layer->getList(), found);
        return found;
    }
    void tapItem(ThemeLayer* layer, int tag) {
        // A missing item has already been reported by item(), so the tap is skipped rather than
        // made on null.
        if (Item* it = item(layer, tag)) tapNode(it);
        frames(30);  // press, glide and release animations end
    }
    // A made card back (145 x 164, the card in (55, 0, 90, 128)) or a photo thumbnail.
    std::string imageFile(const std::string& name, int width, int height, felt::Color4B colour) {
        // The file goes into the fixture's directory. The full path is returned because the tests
        // store it under the key from which the dialog takes the image.
        const std::string path = dir.file(name);
        EXPECT_TRUE(felt::saveImagePng(felt::Image(width, height, colour), path));
        return path;
    }
};

TEST_F(ThemeLayerTest, WithNothingStoredMarksSitOnTheDefaults) {
    ThemeLayer* layer = open();
    EXPECT_EQ(layer->getCardItemPositions(), kPositions);
    EXPECT_EQ(layer->getBgItemPositions(), kPositions);
    EXPECT_FLOAT_EQ(layer->getCardSelected()->getPositionX(), 75);
    EXPECT_FLOAT_EQ(layer->getSelected()->getPositionX(), 75);
    EXPECT_FLOAT_EQ(layer->getParticleSelected()->getPositionX(), 515) << "effect 4 is the default";
    EXPECT_FLOAT_EQ(layer->getCardFaceSelected()->getPositionY(), 500);
    for (int tag : {ThemeLayer::SCALE_X, ThemeLayer::SCALE_Y})
        EXPECT_FLOAT_EQ(findTagged<felt::ui::Slider>(layer->getList(), tag)->getValue(), 0.97f);
    for (felt::Sprite* preview : {layer->getScale1(), layer->getScale2(), layer->getScale3()}) {
        ASSERT_NE(preview, nullptr);
        EXPECT_FLOAT_EQ(preview->getScaleX(), 0.97f);
    }
    // The items for a coloured back, a photo back and a photo background have no image yet, so
    // they are dimmed and cannot be chosen. The plain background colour needs no image and can be
    // selected from the start.
    for (Item* placeholder : {layer->getColorCardItem(), layer->getPhotoCardItem(), layer->getBgItem()}) {
        ASSERT_NE(placeholder, nullptr);
        EXPECT_FALSE(placeholder->selectable);
        EXPECT_EQ(placeholder->getOpacity(), 50);
    }
    ASSERT_NE(layer->getColorSprite(), nullptr);
    EXPECT_TRUE(layer->getColorSprite()->selectable);
    EXPECT_EQ(layer->getColorSprite()->getContentSize(), felt::Size(90, 135));
    EXPECT_FALSE(layer->closePopup());
}

TEST_F(ThemeLayerTest, StoredOutOfRangeChoicesMarkTheFirstItem) {
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    // Choices run from 0 to 4, so 5 is the first value past the end. A bad effect number marks
    // item 0 at x = 75, not the default effect 4 used when nothing is stored.
    store.setInt("cardBgTypeKey", 7);
    store.setInt("bgTypeKey", -2);
    store.setInt("particle_key", 5);
    ThemeLayer* layer = open();
    EXPECT_FLOAT_EQ(layer->getCardSelected()->getPositionX(), 75);
    EXPECT_FLOAT_EQ(layer->getSelected()->getPositionX(), 75);
    EXPECT_FLOAT_EQ(layer->getParticleSelected()->getPositionX(), 75);
}

TEST_F(ThemeLayerTest, ItemsWriteTheirKeysAndGlideTheMarks) {
    ThemeLayer* layer = open();
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    struct Case {
        // Tags carry the group in their tens: card backs from 0, backgrounds from 10, effects from
        // 20. The stored value is the tag without that base, so tag 13 stores 3.
        int tag;
        const char* key;
        int value;
        felt::Sprite* (ThemeLayer::*mark)() const;
        float markX;
    };
    // The cases share one dialog, so each mark glides from where the case before left it. The last
    // effect picked is number 2, which the path check after the loop relies on.
    for (const Case& c : {Case{2, "cardBgTypeKey", 2, &ThemeLayer::getCardSelected, 295},
                          Case{2, "cardBgTypeKey", 2, &ThemeLayer::getCardSelected, 295},  // again: stays
                          Case{0, "cardBgTypeKey", 0, &ThemeLayer::getCardSelected, 75},
                          Case{11, "bgTypeKey", 1, &ThemeLayer::getSelected, 185},
                          Case{13, "bgTypeKey", 3, &ThemeLayer::getSelected, 405},
                          Case{20, "particle_key", 0, &ThemeLayer::getParticleSelected, 75},
                          Case{22, "particle_key", 2, &ThemeLayer::getParticleSelected, 295}}) {
        SCOPED_TRACE(c.tag);
        tapItem(layer, c.tag);
        EXPECT_EQ(store.getInt(c.key, -1), c.value);
        EXPECT_NEAR(((*layer).*c.mark)()->getPositionX(), c.markX, 0.01);
    }
    EXPECT_EQ(ParticleUtil::sPath, "particle_texture2.plist") << "the next removal uses it";

    // The order 3, 1, 0 makes each tap a real change from the choice before, including the return
    // to the default 0.
    for (int type : {3, 1, 0}) {
        tapItem(layer, ThemeLayer::FACE_BASE_TAG + type);
        EXPECT_EQ(store.getInt("cardFaceTypeKey", -1), type);
        EXPECT_NEAR(layer->getCardFaceSelected()->getPositionY(), getHeight(type), 0.01);
    }
    EXPECT_EQ(tableTouches, 0);
}

TEST_F(ThemeLayerTest, EffectPreviewShowsUnderTheFinger) {
    ThemeLayer* layer = open();
    // Counts the effects among the dialog's direct children; each comparison adds 1 or 0.
    auto particles = [&] {
        int count = 0;
        for (felt::Node* child : layer->getChildren())
            count += dynamic_cast<felt::ParticleSystem*>(child) != nullptr;
        return count;
    };
    Item* none = item(layer, ThemeLayer::PARTICLE_BASE_TAG);
    // tapNode rather than tapItem, which would run 30 more frames before the effects are counted.
    tapNode(none);
    EXPECT_EQ(particles(), 0) << "\"none\" shows nothing";
    EXPECT_EQ(ParticleUtil::sPath, "");

    Item* third = item(layer, ThemeLayer::PARTICLE_BASE_TAG + 3);
    // Taken after item() has revealed the item, so it is the point the tap will hit. The effect
    // must appear in item 3's column, at x = 405, and 30 below that point.
    const felt::Vec2 finger = centreOf(third);
    tapNode(third);
    ASSERT_EQ(particles(), 1);
    for (felt::Node* child : layer->getChildren()) {
        if (dynamic_cast<felt::ParticleSystem*>(child)) {
            EXPECT_EQ(child->getPosition(), felt::Vec2(405, finger.y - 30));
        }
    }
}

TEST_F(ThemeLayerTest, PlaceholdersIgnoreTapsUntilTheirImageExists) {
    ThemeLayer* layer = open();
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    Item* colourCard = layer->getColorCardItem();
    // Tags 3 and 4 are the coloured and the photo back, 14 is the photo background. Taps on them
    // must not even create the keys.
    tapItem(layer, 3);
    tapItem(layer, 4);
    tapItem(layer, 14);
    EXPECT_FALSE(store.hasKey("cardBgTypeKey"));
    EXPECT_FALSE(store.hasKey("bgTypeKey"));
    EXPECT_FLOAT_EQ(colourCard->getScaleX(), 1.0f) << "not even pressed";

    // The composer saved a colour back: the same item becomes selectable and chosen.
    store.setString("c_c_p_key", imageFile("colored_card.png", 145, 164, {200, 30, 40, 255}));
    // The first argument picks card back (true) or background (false), the second tells whether it
    // worked. The path has to be in the store before the call, which loads the image from there,
    // makes the item selectable and chooses it.
    layer->changeBgColor(true, true);
    frames(30);
    EXPECT_TRUE(colourCard->selectable);
    EXPECT_EQ(colourCard->getOpacity(), 255);
    EXPECT_EQ(colourCard->getTextureRect(), felt::Rect(55, 0, 90, 128));
    EXPECT_EQ(store.getInt("cardBgTypeKey", -1), 3);
    EXPECT_NEAR(layer->getCardSelected()->getPositionX(), 405, 0.01);
    // Choosing item 1 first moves the stored value away from 3, so the second tap has to write it
    // again.
    tapItem(layer, 1);
    tapItem(layer, 3);
    EXPECT_EQ(store.getInt("cardBgTypeKey", -1), 3);

    // A failed colour back selects the first preset.
    layer->changeBgColor(true, false);
    frames(30);
    EXPECT_EQ(store.getInt("cardBgTypeKey", -1), 0);
    EXPECT_NEAR(layer->getCardSelected()->getPositionX(), 75, 0.01);

    // A saved photo back becomes selectable; the choice stays where it was.
    store.setString("p_card_img_key", imageFile("photo_card.png", 145, 164, {0, 0, 255, 255}));
    // Unlike a new coloured back, a new photo only makes its item selectable. The mark stays on
    // the first preset until the item is tapped.
    layer->changeCardImg();
    EXPECT_TRUE(layer->getPhotoCardItem()->selectable);
    EXPECT_EQ(layer->getPhotoCardItem()->getTextureRect(), felt::Rect(55, 0, 90, 128));
    EXPECT_FLOAT_EQ(layer->getCardSelected()->getPositionX(), 75);
    tapItem(layer, 4);
    EXPECT_EQ(store.getInt("cardBgTypeKey", -1), 4);

    // A removed photo shows the placeholder again.
    store.remove("p_card_img_key");
    // The stored choice is still 4, so the mark stays on that item although it can no longer be
    // selected.
    layer->changeCardImg();
    EXPECT_FALSE(layer->getPhotoCardItem()->selectable);
    EXPECT_EQ(layer->getPhotoCardItem()->getOpacity(), 50);
    EXPECT_FLOAT_EQ(layer->getCardSelected()->getPositionX(), 515) << "placed at once on the stored choice";

    // Background: a picked photo and a chosen colour.
    store.setString("p_back_s_img_key", imageFile("back_s.png", 90, 135, {0, 255, 0, 255}));
    store.setInt("bgTypeKey", 4);
    // The choice was stored as 4 just before, and the mark follows it without a glide: no frames
    // run before its position is checked.
    layer->changeBgImg();
    EXPECT_TRUE(layer->getBgItem()->selectable);
    EXPECT_EQ(layer->getBgItem()->getContentSize(), felt::Size(90, 135));
    EXPECT_FLOAT_EQ(layer->getSelected()->getPositionX(), 515);
    store.setInt("c_r_key", 10);
    store.setInt("c_g_key", 20);
    store.setInt("c_b_key", 30);
    // Here the dialog itself writes choice 3 and lets the mark glide, with the colour taken from
    // the three stored components.
    layer->changeBgColor(false, true);
    frames(30);
    EXPECT_EQ(layer->getColorSprite()->getColor(), felt::Color3B(10, 20, 30));
    EXPECT_EQ(store.getInt("bgTypeKey", -1), 3);
    EXPECT_NEAR(layer->getSelected()->getPositionX(), 405, 0.01);
}

TEST_F(ThemeLayerTest, ColourAndGalleryButtonsAskTheHost) {
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    store.setInt("c_c_r_key", 255);
    store.setInt("c_c_g_key", 128);
    store.setInt("c_c_b_key", 0);
    store.setInt("c_r_key", 300);  // stored out of byte range: the low 8 bits
    ThemeLayer* layer = open();
    // Tags 5 and 15 ask for a colour, 6 and 16 for a picture. In each pair the first is for the
    // card back, sent as 1, and the second for the background, sent as 0.
    for (int tag : {5, 15, 6, 16}) tapItem(layer, tag);
    const auto& log = platform::NativeController::getCallLog();
    // ASSERT, because the lines below index the log up to 3.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], (platform::HostCall{"showColorPicker", {1, 255, 128, 0}, false}));
    // 300 is 256 + 44, so its low 8 bits give 44. Green and blue of the background were never
    // stored and are sent as 0.
    EXPECT_EQ(log[1], (platform::HostCall{"showColorPicker", {0, 44, 0, 0}, false}));
    EXPECT_EQ(log[2], (platform::HostCall{"pickGallery", {1}, false}));
    EXPECT_EQ(log[3], (platform::HostCall{"pickGallery", {0}, false}));
    EXPECT_EQ(layer->getParent(), table) << "the dialog stays open beneath the host's screens";
}

TEST_F(ThemeLayerTest, PressEnlargesReleaseActsCancelOnlyShrinks) {
    ThemeLayer* layer = open();
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    Item* green = item(layer, 1);
    {
        Finger finger(*this, centreOf(green));
        // The finger stays down while the item grows to 1.1 times its size, so the touched item
        // can be read in mid-press.
        frames(10);
        EXPECT_NEAR(green->getScaleX(), 1.1, 1e-4);
        EXPECT_EQ(layer->getTouchedItem(), green);
        finger.slideTo(centreOf(green) + felt::Vec2(250, 0), 5);  // sideways: not a scroll
        finger.release();
    }
    frames(10);
    EXPECT_EQ(store.getInt("cardBgTypeKey", -1), 1) << "released off the item: still its action";
    EXPECT_NEAR(green->getScaleX(), 1.0, 1e-4);
    EXPECT_EQ(layer->getTouchedItem(), nullptr);

    Item* red = item(layer, 2);
    {
        Finger finger(*this, centreOf(red));
        frames(10);
        finger.cancel();
    }
    frames(10);
    EXPECT_EQ(store.getInt("cardBgTypeKey", -1), 1) << "a cancelled touch does nothing";
    EXPECT_NEAR(red->getScaleX(), 1.0, 1e-4);

    {
        Finger finger(*this, centreOf(red));
        // 200 points upwards make the list scroll, which must drop the press on the item. Choice 1
        // from the first touch therefore has to remain stored.
        finger.slideTo(centreOf(red) + felt::Vec2(0, 200), 10);  // the list scrolls
        finger.release();
    }
    frames(60);
    EXPECT_EQ(store.getInt("cardBgTypeKey", -1), 1) << "a scroll does nothing";
    EXPECT_NEAR(red->getScaleX(), 1.0, 1e-4);
}

TEST_F(ThemeLayerTest, SizeSlidersRescaleThePreviewsAndStoreAtOnce) {
    ThemeLayer* layer = open();
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    struct Case {
        int tag;
        const char* key;
        float (felt::Node::*scale)() const;
    };
    for (const Case& c : {Case{ThemeLayer::SCALE_X, "card_s_x_Key", &felt::Node::getScaleX},
                          Case{ThemeLayer::SCALE_Y, "card_s_y_Key", &felt::Node::getScaleY}}) {
        auto* slider = findTagged<felt::ui::Slider>(layer->getList(), c.tag);
        ASSERT_NE(slider, nullptr);
        reveal(layer->getList(), slider);
        // The drag goes from the thumb to the left edge, where the value is the lowest, 0.7. The
        // default is 0.97, so the change is visible.
        const felt::Vec2 from = slider->convertToWorldSpace(slider->getThumbPosition());
        const felt::Vec2 to = slider->convertToWorldSpace({0, slider->getContentSize().height / 2});
        Finger(*this, from).slideTo(to, 6).release();
        EXPECT_FLOAT_EQ(slider->getValue(), 0.7f);
        EXPECT_FLOAT_EQ(store.getFloat(c.key, 0), 0.7f);
        // One slider changes one axis, read through the row's own getter, and all three previews
        // must follow it.
        for (felt::Sprite* preview : {layer->getScale1(), layer->getScale2(), layer->getScale3()})
            EXPECT_FLOAT_EQ((preview->*c.scale)(), 0.7f);
    }
}

TEST_F(ThemeLayerTest, CloseCallsTheOwnerThenRemovesTheDialog) {
    int calls = 0;
    ThemeLayer* layer = open([&] {
        ++calls;
        EXPECT_NE(table->getChildByTag(9), nullptr) << "the owner reads the store while the dialog is up";
    });
    auto* close = findTagged<felt::ui::Button>(layer, ThemeLayer::CLOSE_TAG);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getTitleText(), "Close");
    EXPECT_EQ(centreOf(close), felt::Vec2(544, 45));
    tapNode(close);
    EXPECT_EQ(calls, 1);
    // Looked up by tag instead of through the layer pointer, as the dialog may no longer exist
    // once the table has let it go.
    EXPECT_EQ(table->getChildByTag(9), nullptr);
}

}  // namespace
