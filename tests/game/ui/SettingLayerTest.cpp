/*
 * Drives the settings dialog as a player would, with taps, drags and scrolls, and compares what it
 * shows with the key-value store, the audio state and the log of host calls. Each test opens the
 * dialog on the fixture's table, finds a control by its tag in the list or the bottom bar, and
 * acts on it. Switches and sliders must write their keys while the dialog is still open, and link
 * rows must only ask the host. The last tests cover who removes the dialog: its owner does, told
 * by the callback or by closePopup() returning false.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/CardSprite.h"
#include "felt/audio/Audio.h"
#include "felt/io/KeyValueStore.h"
#include "felt/scene/Label.h"
#include "felt/ui/Button.h"
#include "felt/ui/CheckBox.h"
#include "felt/ui/Layout.h"
#include "felt/ui/ListView.h"
#include "felt/ui/Slider.h"
#include "game/ui/DialogFixture.h"
#include "store/ExtraSettings.h"
#include "ui/MsgDlg.h"
#include "ui/SettingLayer.h"
#include "ui/StatisticsLayer.h"

namespace {

using dialogtest::DialogFixture;

// Adds helpers for opening the dialog and working its controls. The effects volume and
// CardSprite::sVolume are process-wide and the tests change them, so SetUp keeps both and TearDown
// writes them back; without that a test that drags the volume to 0 would leave it there for the
// tests after it.
class SettingLayerTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        savedEffectsVolume = felt::Audio::shared().getEffectsVolume();
        savedCardVolume = CardSprite::sVolume;
    }
    void TearDown() override {
        felt::Audio::shared().setEffectsVolume(savedEffectsVolume);
        CardSprite::sVolume = savedCardVolume;
        DialogFixture::TearDown();
    }

    SettingLayer* open(felt::Language language = felt::Language::ENGLISH,
                       SettingLayer::Callback callback = nullptr) {
        SettingLayer* layer = SettingLayer::create(language, std::move(callback));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
        // do not compile in a function that returns one.
        EXPECT_NE(layer, nullptr);
        table->addChild(layer, 102, 1);
        frames(1);
        return layer;
    }
    template <class T>
    T* control(SettingLayer* layer, int tag) {
        T* found = findTagged<T>(layer->getList(), tag);
        EXPECT_NE(found, nullptr) << "no control with tag " << tag;
        // The control is revealed before it is handed back, since taps and drags aim at a place on
        // the screen. A missing control is reported with its tag and the caller gets null.
        if (found) reveal(layer->getList(), found);
        return found;
    }
    // Drags the slider's thumb to `fraction` of its track.
    void dragSlider(felt::ui::Slider* slider, float fraction) {
        // Both ends of the drag are in world coordinates. The target is a share of the slider's
        // width at half its height, so 0 is its left edge and 1 its right edge.
        const felt::Vec2 thumb = slider->convertToWorldSpace(slider->getThumbPosition());
        const float width = slider->getContentSize().width;
        const felt::Vec2 to =
            slider->convertToWorldSpace({width * fraction, slider->getContentSize().height / 2});
        Finger(*this, thumb).slideTo(to, 6).release();
    }

    float savedEffectsVolume = 1;
    float savedCardVolume = 1;
};

TEST_F(SettingLayerTest, ShowsTheDefaultsOfAnEmptyStore) {
    // Set before the dialog opens: with no volume stored, the slider starts from the current
    // effects volume, here 0.25.
    felt::Audio::shared().setEffectsVolume(0.25f);
    SettingLayer* layer = open();
    EXPECT_EQ(layer->getOpacity(), 255) << "an opaque base hides the table";

    EXPECT_TRUE(control<felt::ui::CheckBox>(layer, SettingLayer::DISP_TIME)->isSelected());
    EXPECT_FALSE(control<felt::ui::CheckBox>(layer, SettingLayer::SOUND)->isSelected());
    EXPECT_TRUE(control<felt::ui::CheckBox>(layer, SettingLayer::CARD_FLIP)->isSelected());
    felt::ui::Slider* speed = control<felt::ui::Slider>(layer, SettingLayer::SPEED);
    EXPECT_FLOAT_EQ(speed->getValue(), 0.07f);
    // The default of 0.07 is also the lowest value the slider can give. The drag to the right end
    // in a later test gives 0.3.
    EXPECT_FLOAT_EQ(speed->getFraction(), 0.0f) << "the left end";
    EXPECT_FLOAT_EQ(control<felt::ui::Slider>(layer, SettingLayer::VOLUME)->getValue(), 0.25f);

    EXPECT_TRUE(layer->getDispTime());
    EXPECT_FALSE(layer->getEnabledSound());
    EXPECT_TRUE(layer->getEnabledCardFilp());
    EXPECT_FLOAT_EQ(layer->getMoveSpeed(), 0.07f);
}

TEST_F(SettingLayerTest, SwitchesWriteTheirKeysAtOnce) {
    struct Case {
        int tag;
        const char* key;
        bool initial;
        // A pointer to a const getter lets each row name the method that must agree with its key.
        // It is called as (layer->*c.getter)(), where the outer parentheses are needed because a
        // call binds tighter than ->*.
        bool (SettingLayer::*getter)() const;
    };
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    store.setBool("soundKey", true);  // a stored value is shown, not the default
    SettingLayer* layer = open();
    for (const Case& c :
         {Case{SettingLayer::DISP_TIME, "timeKey", true, &SettingLayer::getDispTime},
          Case{SettingLayer::SOUND, "soundKey", true, &SettingLayer::getEnabledSound},
          Case{SettingLayer::CARD_FLIP, "flipKey", true, &SettingLayer::getEnabledCardFilp}}) {
        SCOPED_TRACE(c.key);
        felt::ui::CheckBox* box = control<felt::ui::CheckBox>(layer, c.tag);
        ASSERT_EQ(box->isSelected(), c.initial);
        tapNode(box);
        // The fallback passed to getBool is the opposite of the expected value, here and after the
        // second tap, so a key that was never written fails the check instead of passing by
        // default.
        EXPECT_EQ(store.getBool(c.key, c.initial), !c.initial);
        EXPECT_EQ((layer->*c.getter)(), !c.initial);
        tapNode(box);
        EXPECT_TRUE(store.hasKey(c.key));
        EXPECT_EQ(store.getBool(c.key, !c.initial), c.initial) << "toggled twice: the first value";
        EXPECT_EQ((layer->*c.getter)(), c.initial);
    }
    EXPECT_EQ(tableTouches, 0);
}

TEST_F(SettingLayerTest, HintsLeadToAWinFollowsTheEarlierRowsOffByDefaultInBothLanguages) {
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    // The first pass starts without the key and so sees the default. Its two taps leave false
    // stored, so the second pass reads off from the store.
    store.remove(ExtraSettings::WINNING_HINTS_KEY);
    for (const felt::Language language : {felt::Language::ENGLISH, felt::Language::JAPANESE}) {
        SettingLayer* layer = open(language);
        felt::ui::CheckBox* box = control<felt::ui::CheckBox>(layer, SettingLayer::WINNING_HINTS);
        ASSERT_NE(box, nullptr);
        const auto& rows = layer->getList()->getItems();
        // Guards the size() - 2 below, which would wrap round to a huge index on a shorter list
        // because size() is unsigned.
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(box->getParent(), rows[rows.size() - 2]) << "the rows above keep their places";
        EXPECT_EQ(control<felt::ui::CheckBox>(layer, SettingLayer::DAILY_DEAL)->getParent(), rows.back())
            << "the deal of the day's row comes last";
        EXPECT_FALSE(box->isSelected());
        // Gathers the labels lying directly in the switch's row. Comparing the whole list also
        // catches a second label, not just a wrong text.
        std::vector<std::string> texts;
        for (const felt::Node* child : box->getParent()->getChildren())
            if (const auto* label = dynamic_cast<const felt::Label*>(child))
                texts.push_back(label->getString());
        EXPECT_EQ(texts,
                  std::vector<std::string>{language == felt::Language::JAPANESE ? "ヒントで勝てる手を示す"
                                                                                : "Hints lead to a win"});
        tapNode(box);
        EXPECT_TRUE(ExtraSettings::isWinningHints());
        tapNode(box);
        EXPECT_TRUE(store.hasKey(ExtraSettings::WINNING_HINTS_KEY));
        EXPECT_FALSE(ExtraSettings::isWinningHints());
        // The dialog goes before the next language opens its own, so two dialogs never share the
        // table and tag 1.
        layer->removeFromParent();
    }
}

TEST_F(SettingLayerTest, VolumeTakesEffectAtOnceAndDurationIsStored) {
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    // Starts away from 0 so that the drag to the left end has a change to show.
    CardSprite::sVolume = 0.5f;
    SettingLayer* layer = open();
    felt::ui::Slider* volume = control<felt::ui::Slider>(layer, SettingLayer::VOLUME);
    ASSERT_GT(volume->getValue(), 0.0f);
    dragSlider(volume, 0.0f);
    EXPECT_FLOAT_EQ(CardSprite::sVolume, 0.0f) << "the next card sound, before the dialog closes";
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_FLOAT_EQ(store.getFloat("volumeKey", -1), 0.0f);
    EXPECT_FLOAT_EQ(layer->getVolume(), 0.0f);

    dragSlider(control<felt::ui::Slider>(layer, SettingLayer::SPEED), 1.0f);
    EXPECT_FLOAT_EQ(store.getFloat("speedKey", 0), 0.3f);
    EXPECT_FLOAT_EQ(layer->getMoveSpeed(), 0.3f);
    EXPECT_FLOAT_EQ(CardSprite::sVolume, 0.0f) << "the duration leaves the volume alone";
}

TEST_F(SettingLayerTest, LinkRowsAskTheHostButAScrollNever) {
    SettingLayer* layer = open();
    auto* privacy = control<felt::ui::Layout>(layer, SettingLayer::PRIVACY_POLICY);
    ASSERT_NE(privacy, nullptr);

    // The finger goes down and stays down. The row shows a solid background while it is pressed,
    // and must lose it once the movement turns into a scroll, before the finger is lifted.
    Finger finger(*this, centreOf(privacy));
    EXPECT_EQ(privacy->getBackGroundColorType(), felt::ui::Layout::BackGroundColorType::SOLID);
    const felt::Vec2 start = centreOf(privacy);
    finger.slideTo(start + felt::Vec2(0, 150), 10);
    EXPECT_EQ(privacy->getBackGroundColorType(), felt::ui::Layout::BackGroundColorType::NONE);
    finger.release();
    frames(120);  // the list settles
    EXPECT_TRUE(hostCalls().empty()) << "a scroll that began on a row opens nothing";

    // Fetched through control() again because the scroll has moved the row, and a tap needs it
    // back in view.
    tapNode(control<felt::ui::Layout>(layer, SettingLayer::PRIVACY_POLICY));
    tapNode(control<felt::ui::Layout>(layer, SettingLayer::LICENSES));
    EXPECT_EQ(hostCalls(), (std::vector<std::string>{"privacyPolicy", "licences"}));
    EXPECT_EQ(privacy->getBackGroundColorType(), felt::ui::Layout::BackGroundColorType::NONE);
}

TEST_F(SettingLayerTest, BottomBar) {
    struct Case {
        felt::Language language;
        const char* statistics;
        float statisticsFontSize;
    };
    for (const Case& c :
         {Case{felt::Language::ENGLISH, "Statistics", 36}, Case{felt::Language::JAPANESE, "統計", 38}}) {
        // The callback holds this list by reference. The dialog leaves the table before the pass
        // ends, so no tap can reach the callback after the list is gone.
        std::vector<SettingLayer*> closed;
        SettingLayer* layer = open(c.language, [&](SettingLayer* sender) { closed.push_back(sender); });
        auto* statistics = findTagged<felt::ui::Button>(layer, SettingLayer::STATISTICS_TAG);
        auto* share = findTagged<felt::ui::Button>(layer, SettingLayer::SHARE_TAG);
        auto* close = findTagged<felt::ui::Button>(layer, SettingLayer::CLOSE_TAG);
        ASSERT_TRUE(statistics && share && close);
        EXPECT_EQ(statistics->getTitleText(), c.statistics);
        // Only the statistics title changes size with the language, 36 in English and 38 in
        // Japanese; the share title is 38 in both.
        EXPECT_FLOAT_EQ(statistics->getTitleFontSize(), c.statisticsFontSize);
        EXPECT_FLOAT_EQ(share->getTitleFontSize(), 38);
        EXPECT_EQ(centreOf(share), felt::Vec2(320, 50));

        tapNode(share);
        EXPECT_EQ(hostCalls(), std::vector<std::string>{"shared"});
        EXPECT_EQ(layer->getParent(), table);
        tapNode(close);
        EXPECT_EQ(closed, std::vector<SettingLayer*>{layer}) << "Close hands the dialog to its owner";
        EXPECT_EQ(layer->getParent(), table) << "the owner removes it";
        layer->removeFromParent();
        // The log outlives the dialog. Cleared here, it holds exactly one "shared" in the second
        // pass too.
        platform::NativeController::clearCallLog();
    }

    SettingLayer* orphan = open();  // no completion callback
    tapNode(findTagged<felt::ui::Button>(orphan, SettingLayer::CLOSE_TAG));
    EXPECT_EQ(orphan->getParent(), table);
}

TEST_F(SettingLayerTest, BackKeyClosesTheInnermostDialogFirst) {
    SettingLayer* layer = open();
    // closePopup() returns true when it has closed something on top of the dialog. False means
    // nothing was left to close, and the caller must then deal with the dialog itself.
    EXPECT_FALSE(layer->closePopup()) << "nothing open on top: the owner closes the dialog";

    tapNode(findTagged<felt::ui::Button>(layer, SettingLayer::STATISTICS_TAG));
    auto* statistics =
        dynamic_cast<StatisticsLayer*>(layer->getChildByTag(SettingLayer::STATISTICS_LAYER_TAG));
    ASSERT_NE(statistics, nullptr);
    EXPECT_EQ(statistics->getLocalZOrder(), 103);
    tapNode(findTagged<felt::ui::Button>(statistics->getPanel(), StatisticsLayer::RESET_TAG));
    // The question is a child of the statistics dialog, not of the settings, so the back key has
    // to be passed down two levels to reach it.
    ASSERT_NE(dynamic_cast<MsgDlg*>(statistics->getChildByTag(StatisticsLayer::QUESTION_TAG)), nullptr);

    EXPECT_TRUE(layer->closePopup());
    EXPECT_EQ(statistics->getChildByTag(StatisticsLayer::QUESTION_TAG), nullptr) << "first the question";
    EXPECT_EQ(layer->getChildByTag(SettingLayer::STATISTICS_LAYER_TAG), statistics);
    EXPECT_TRUE(layer->closePopup());
    EXPECT_EQ(layer->getChildByTag(SettingLayer::STATISTICS_LAYER_TAG), nullptr) << "then the statistics";
    EXPECT_FALSE(layer->closePopup()) << "then the settings dialog itself";
}

}  // namespace
