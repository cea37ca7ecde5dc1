// The game scene's answers to the dialogs and the host: the settings dialog closed, the themes chosen
// (faces, card back and scale, background), a colour or a photo picked, a made card back saved; the
// back key, which closes the open dialog or saves and leaves, and Escape, which closes the open
// dialog or ends a selection and never leaves. The rest of the scene is in MainScene.cpp.
#include "scene/MainScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <random>
#include <string>
#include "cards/CardSprite.h"
#include "felt/action/Actions.h"
#include "felt/core/Director.h"
#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "felt/scene/Sprite.h"
#include "scene/TableBuilder.h"
#include "stock/Deck.h"
#include "store/DealCode.h"
#include "store/ExtraSettings.h"
#include "tableau/Pyramid.h"
#include "ui/CreatePhotoCard.h"
#include "ui/HelpLayer.h"
#include "ui/MsgDlg.h"
#include "ui/SaveErrorPopup.h"
#include "ui/SettingLayer.h"
#include "ui/ThemeLayer.h"

using felt::Color3B;
using felt::Director;
using felt::KeyValueStore;

namespace {

KeyValueStore* store() {
    return &KeyValueStore::shared();
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// Themes, settings, host answers, back key
// ----------------------------------------------------------------------------------------------

void MainScene::onSettingsCommand() {
    // The dialog gets onClosedSetting as its callback; closeLayer calls the same method for the
    // back key and Escape, so both ways of closing apply the settings alike.
    SettingLayer* dialog =
        SettingLayer::create(language, [this](SettingLayer* layer) { onClosedSetting(layer); });
    if (!dialog) return;
    // The code is built from dealOrder, the 52 cards as dealt, so it stays the same however far
    // the game has gone.
    dialog->setDealCode(DealCode::encode(dealOrder));
    // Made invisible before it is added, or the dialog could show at full strength before the fade
    // starts.
    dialog->setOpacity(0);
    addChild(dialog, DIALOG_Z, SETTING_LAYER_TAG);
    dialog->runAction(felt::FadeIn::create(0.1f));
}

void MainScene::onThemesCommand() {
    ThemeLayer* dialog = ThemeLayer::create(language, [this] { onSelectedThemes(); });
    if (!dialog) return;
    dialog->setOpacity(0);
    addChild(dialog, DIALOG_Z, THEME_LAYER_TAG);
    dialog->runAction(felt::FadeIn::create(0.1f));
}

// Takes over what the dialog holds and then removes it. A null layer changes nothing.
void MainScene::onClosedSetting(SettingLayer* layer) {
    if (!layer) return;
    CardSprite::sbPlaySE = layer->getEnabledSound();
    if (layer->getMoveSpeed() != moveSpeed) moveSpeed = layer->getMoveSpeed();
    cardFlip = layer->getEnabledCardFilp();
    deck->setCardFlip(cardFlip);
    // The items are laid out again only when the time display was switched on or off.
    if (layer->getDispTime() != dispTime) {
        dispTime = layer->getDispTime();
        setItemsPos();
    }
    // These two are read from the store, not from the dialog. Calling them with an unchanged value
    // is harmless: when already on, both setters keep the running search; off drops it, and the
    // warning also closes its open notice.
    setWinnabilityWarning(ExtraSettings::isWarnUnwinnable(store()));
    setWinningHints(ExtraSettings::isWinningHints(store()));
    // Must stay last: every value above is read from the layer, which may be gone after this.
    layer->removeFromParentAndCleanup(true);
}

// Compares the stored choices with the scene's own copies and redoes only the parts that differ.
// It leaves the theme dialog in place; closeLayer removes it itself.
void MainScene::onSelectedThemes() {
    const Settings::BgType newCardBg = Settings::getBgType(true, store());
    const float newScaleX = Settings::getCardScaleX(store());
    const float newScaleY = Settings::getCardScaleY(store());
    const Settings::CardFaceType newFace = Settings::getCardFaceType(store());

    if (newFace != faceType) {
        faceType = newFace;
        // The face type is shared by all card sprites, so it is set before the pyramid and the
        // deck are told to change theirs.
        CardSprite::setFaceType(faceType);
        pyramid->changeCardFaceType();
        deck->changeCardFaceType();
    }
    // Back and scale are handled together: a change in any of the three values refreshes the back,
    // then rescales the cards on the table and the stock's sprites.
    if (newScaleX != scaleX || newScaleY != scaleY || newCardBg != cardBgType) {
        scaleX = newScaleX;
        scaleY = newScaleY;
        cardBgType = newCardBg;
        setCardBack(store());
        pyramid->setCardScale();
        deck->setCardScale();
        if (stackCardBack1) CardSprite::setScale(stackCardBack1);
        if (stackCardBack2) CardSprite::setScale(stackCardBack2);
        if (stackCards) {
            stackCards->setTexture(CardSprite::sBgPath);
            if (CardSprite::sbHasBgRect) stackCards->setTextureRect(CardSprite::sBgRect);
            CardSprite::setScale(stackCards);
            stockShown = true;
            dispStack();
        }
    }
    const Settings::BgType newBg = Settings::getBgType(false, store());
    // A colour background is redrawn even when the type is unchanged, because the type alone
    // cannot tell a new colour from the old one.
    if (newBg != bgType || newBg == Settings::COLOR) {
        bgType = newBg;
        changeBackground(store(), false);
    }
}

// Draws whatever bgType says, so the field must be set before the call, as onSelectedThemes and
// pickGalleryEnd do.
void MainScene::changeBackground(KeyValueStore* kv, const bool& reload) {
    if (auto* background = dynamic_cast<felt::Sprite*>(getChildByTag(BACKGROUND_TAG)))
        TableBuilder::showBackground(*background, bgType, *kv, reload);
}

void MainScene::fitBackgroundToView() {
    felt::Node* background = getChildByTag(BACKGROUND_TAG);
    if (!background) return;
    const felt::Rect view = Director::getInstance()->getViewRect();
    const felt::Size win = Director::getInstance()->getWinSize();
    // The larger ratio covers the view in both directions without distortion. With a window size
    // of 600 x 900 and a view of 1200 x 900 the ratios are 2 and 1, so the scale is 2; a ratio
    // below 1 never shrinks the background.
    const float scale = std::max({1.0f, view.size.width / win.width, view.size.height / win.height});
    background->setPosition(view.getMidX(), view.getMidY());
    background->setScale(scale);
}

void MainScene::visit(felt::Renderer& renderer, const felt::Transform2D& parentTransform,
                      std::uint8_t parentOpacity) {
    // Fitted on every visit, before the children are drawn, so a changed view is followed in the
    // same frame without a resize handler.
    fitBackgroundToView();
    Layer::visit(renderer, parentTransform, parentOpacity);
}

void MainScene::selectedColor(const bool& isCard, const Color3B& colour) {
    {
        // The inner block ends the batch before the composer or the theme dialog is brought up to
        // date below.
        const KeyValueStore::Batch colourWrite(*store());  // its three parts in one write
        store()->setInt(isCard ? "c_c_r_key" : "c_r_key", colour.r);
        store()->setInt(isCard ? "c_c_g_key" : "c_g_key", colour.g);
        store()->setInt(isCard ? "c_c_b_key" : "c_b_key", colour.b);
    }
    // A card colour goes on to the composer, which reports to onCreatedPhotoCard; a background
    // colour only refreshes the theme dialog, if open, and reaches the table through
    // onSelectedThemes.
    if (isCard) {
        dispCreateCard(true);
        return;
    }
    if (auto* themes = dynamic_cast<ThemeLayer*>(getChildByTag(THEME_LAYER_TAG)))
        themes->changeBgColor(false, true);
}

void MainScene::pickGalleryEnd(const bool& isCard) {
    if (isCard) {
        dispCreateCard(false);
        return;
    }
    const std::string small = store()->getString("back_s_img_key", "");
    if (!small.empty()) {
        const std::string moved = felt::FileService::shared().getWritablePath() + "back_thum.png";
        // The key is changed only after the rename worked, so a failed one leaves the previous
        // small picture's path stored.
        if (felt::FileService::shared().renameFile(small, moved))
            store()->setString("p_back_s_img_key", moved);
    }
    bgType = Settings::getBgType(false, store());
    // Reload is asked for here, unlike in onSelectedThemes: the type may be the same as before
    // while the picture is new.
    changeBackground(store(), true);
    if (auto* themes = dynamic_cast<ThemeLayer*>(getChildByTag(THEME_LAYER_TAG))) themes->changeBgImg();
}

// The notice is the same for a card picture and a background, so the first argument is unused.
void MainScene::pickGalleryError(const bool&, const bool& outOfMemory) {
    if (SaveErrorPopup* notice = SaveErrorPopup::create(language, outOfMemory)) addChild(notice, MESSAGE_Z);
}

void MainScene::dispCreateCard(const bool& fromColor) {
    CreatePhotoCard* composer = CreatePhotoCard::create(
        fromColor, language,
        [this](const bool& saved, const bool& colour) { onCreatedPhotoCard(saved, colour); });
    if (!composer) return;
    composer->setOpacity(0);
    addChild(composer, DIALOG_Z);
    composer->runAction(felt::FadeIn::create(0.1f));
}

// Runs after the composer is done; fromColor decides which entry of the theme dialog is refreshed,
// and without that dialog only the card back is set.
void MainScene::onCreatedPhotoCard(const bool& saved, const bool& fromColor) {
    setCardBack(store());
    auto* themes = dynamic_cast<ThemeLayer*>(getChildByTag(THEME_LAYER_TAG));
    if (!themes) return;
    if (fromColor)
        themes->changeBgColor(true, saved);
    else
        themes->changeCardImg();
}

void MainScene::onKeyReleased(felt::KeyCode code, felt::Event*) {
    if (code == felt::KeyCode::ESCAPE) {
        // A desktop player drops what is going on with Escape; leaving is Ctrl+Q or the window's close.
        if (!closeLayer()) endSelection();
        return;
    }
    if (code != felt::KeyCode::BACK) return;
    if (closeLayer()) return;
    // A won game is not saved. The save comes before end() because it first plays running moves to
    // their finish.
    if (moveStatus != MOVE_STATUS::CLEAR) saveCardsInfo();
    Director::getInstance()->end();
}

// Closes at most one thing per call and returns true when it did, which tells onKeyReleased that
// the key is used up.
bool MainScene::closeLayer() {
    if (auto* settings = dynamic_cast<SettingLayer*>(getChildByTag(SETTING_LAYER_TAG))) {
        // When closePopup returns true the dialog itself stays, so another press is needed to
        // close it. Otherwise onClosedSetting both applies the settings and removes the dialog.
        if (!settings->closePopup()) onClosedSetting(settings);
        return true;
    }
    if (auto* themes = dynamic_cast<ThemeLayer*>(getChildByTag(THEME_LAYER_TAG))) {
        if (!themes->closePopup()) {
            onSelectedThemes();
            themes->removeFromParentAndCleanup(true);
        }
        return true;
    }
    if (auto* message = dynamic_cast<MsgDlg*>(getChildByTag(MSG_DLG_TAG))) {
        // Removed without running any of its choices, so the game goes on as it was.
        message->removeFromParentAndCleanup(true);
        return true;
    }
    if (auto* help = dynamic_cast<HelpLayer*>(getChildByTag(HelpLayer::TAG))) {
        help->removeFromParentAndCleanup(true);
        return true;
    }
    return false;
}

bool MainScene::endSelection() {
    // Only a chosen card or a card hint is ended here. The draw button's pulse leaves moveStatus
    // alone, so with nothing else shown the answer is false.
    if (moveStatus != MOVE_STATUS::TINT && moveStatus != MOVE_STATUS::HINT) return false;
    // As a tap elsewhere ends them, without the tap.
    pyramid->clearTint();
    moveStatus = MOVE_STATUS::MOVE;
    setAnimationCard(nullptr);
    setTouchedCard(nullptr);
    return true;
}
