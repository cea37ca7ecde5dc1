/*
 * Turns the stored settings and the caller's callbacks into nodes for the scene. Sizes and places
 * come from Director's window or visible area at the moment of the call, so nothing here follows a
 * later resize. The background can be made anew by background or changed in place by
 * showBackground, and both choose among colour, photo and preset in the same way. The card back
 * travels through the CardSprite statics: applyCardBack writes them and stockArea reads them, so
 * applyCardBack has to run first for the pile to show the chosen back.
 */
#include "scene/TableBuilder.h"

#include <string>

#include "cards/CardSprite.h"
#include "felt/core/Director.h"
#include "felt/io/KeyValueStore.h"
#include "felt/render/TextureCache.h"
#include "felt/scene/Label.h"
#include "felt/scene/Sprite.h"
#include "felt/ui/Button.h"
#include "scene/VeilLayer.h"
#include "store/RankingUtil.h"
#include "ui/Captions.h"
#include "ui/MenuIconText.h"

using felt::Color3B;
using felt::Color4B;
using felt::Director;
using felt::Size;
using felt::Vec2;

namespace {

const char* const kFont = "fonts/NotoSansCJKjp-Medium.otf";

felt::Label* whiteLabel(const std::string& text, float size) {
    auto* label = felt::Label::createWithTTF(text, kFont, size);
    label->setTextColor(Color4B(255, 255, 255, 255));
    return label;
}

// A sprite of `file`, or an empty one when the file cannot be read.
felt::Sprite* spriteOr(const std::string& file) {
    // The empty sprite stands in for a null result, so callers can position and scale it without a
    // check.
    felt::Sprite* sprite = felt::Sprite::create(file);
    return sprite ? sprite : felt::Sprite::create();
}

}  // namespace

felt::Sprite* TableBuilder::background(Settings::BgType type, felt::KeyValueStore& store) {
    Director* director = Director::getInstance();
    const Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();
    const Size win = director->getWinSize();

    felt::Sprite* background = nullptr;
    if (type == Settings::COLOR) {
        background = felt::Sprite::create();
        // Without a picture the sprite has no size of its own; this rect gives the colour the
        // whole window to fill.
        background->setTextureRect(felt::Rect(0, 0, win.width, win.height));
        background->setColor(Settings::getBgColor(false, &store));
    } else if (type == Settings::PHOTO) {
        background = spriteOr(Settings::getPhotoBgFilePath(&store, false, false));
    } else {
        background = spriteOr(Settings::getBgPresetFilePath(false, type, false));
    }
    // The origin counts when the visible area does not start at zero: with origin (0, 40) and a
    // visible size of 720 x 1200 the centre is (360, 640).
    background->setPosition(origin + Vec2(visible.width / 2, visible.height / 2));
    return background;
}

// The sprite may come from any other kind of background, so each path has to replace the texture,
// rect or colour which that kind left behind.
void TableBuilder::showBackground(felt::Sprite& background, Settings::BgType type, felt::KeyValueStore& store,
                                  bool reload) {
    const Size win = Director::getInstance()->getWinSize();
    if (type == Settings::COLOR) {
        background.setTexture(static_cast<felt::Texture*>(nullptr));
        background.setTextureRect(felt::Rect(0, 0, win.width, win.height));
        background.setColor(Settings::getBgColor(false, &store));
        return;
    }
    // Clears the tint of an earlier colour background, which would otherwise stay on the picture.
    background.setColor(Color3B::white());
    if (type == Settings::PHOTO) {
        const std::string path = Settings::getPhotoBgFilePath(&store, false, false);
        // Reloading comes before setTexture, so that the sprite takes the new picture and not the
        // cached one.
        if (reload && !path.empty()) felt::TextureCache::shared().reloadTexture(path);
        if (path.empty() || !background.setTexture(path)) {
            // No readable photo: the sprite keeps no picture.
            background.setTexture(static_cast<felt::Texture*>(nullptr));
            background.setTextureRect(felt::Rect());
        }
        return;
    }
    background.setTexture(Settings::getBgPresetFilePath(false, type, false));
}

TableBuilder::TopBar TableBuilder::topBar(bool japanese, float time, std::function<void()> onPause) {
    const Size visible = Director::getInstance()->getVisibleSize();
    TopBar top;
    top.bar = VeilLayer::create(Color4B(0, 0, 0, 120), Size(visible.width, 70));
    // The 70 is the bar's own height, and the 35 used for its children is half of it; they change
    // together.
    top.bar->setPosition(0, visible.height - 70);

    felt::Label* caption = whiteLabel(::caption(Caption::TIME_LABEL, japanese), 24);
    caption->setPosition(caption->getContentSize().width / 2 + 20, 35);
    top.bar->addChild(caption);

    top.clock = whiteLabel(RankingUtil::getTimeStr(time), 24);
    // Half the width is added so that the text starts at 100 whatever its length: a clock 80 wide
    // is centred at 140.
    top.clock->setPosition(top.clock->getContentSize().width / 2 + 100, 35);
    top.bar->addChild(top.clock);

    top.pause = felt::ui::Button::create("ic_pause_white_24dp.png", "", "ic_pause_white_disable_24dp.png");
    top.pause->setEnabled(false);
    top.pause->setZoomScale(0.4f);
    // The callback must not be empty, since calling an empty std::function throws.
    top.pause->addClickListener([onPause = std::move(onPause)](felt::Ref*) { onPause(); });
    top.pause->setPosition(visible.width - top.pause->getContentSize().width - 30, 35);
    top.bar->addChild(top.pause);
    return top;
}

TableBuilder::MenuBar TableBuilder::menuBar(bool japanese, MenuCommands commands) {
    const float width = Director::getInstance()->getWinSize().width;
    MenuBar menu;
    menu.bar = VeilLayer::create(Color4B(0, 0, 0, 120), Size(width, 86));
    menu.bar->setPosition(0, 0);

    struct Item {
        int k;  // the item's centre lies at k tenths of the width
        const char* icon;
        Caption caption;
        std::function<void()> click;
    };
    // The order here is the order of adding, not the order on screen, which k alone decides.
    const Item items[] = {
        {5, "menu/ic_undo_white_24dp.png", Caption::MENU_UNDO, std::move(commands.undo)},
        {7, "menu/round_wb_incandescent_white_24dp.png", Caption::MENU_HINT, std::move(commands.hint)},
        {9, "menu/ic_content_copy_white_24dp.png", Caption::MENU_NEW, std::move(commands.newGame)},
        {1, "menu/ic_settings_white_24dp.png", Caption::SETTINGS, std::move(commands.settings)},
        {3, "menu/themes.png", Caption::MENU_THEMES, std::move(commands.themes)},
    };
    for (const Item& item : items) {
        MenuIconText* button = MenuIconText::create(item.icon, ::caption(item.caption, japanese));
        // A skipped undo or hint leaves its pointer in the result null, so the caller has to allow
        // for that.
        if (!button) continue;
        // The x is the button's left edge: at width 720, k = 3 and a button 100 wide, 216 - 50 =
        // 166.
        button->setPosition(width * 0.1f * item.k - button->getContentSize().width / 2, 0);
        // The click is copied into the listener because items ends with this function.
        button->addClickListener([click = item.click](felt::Ref*) { click(); });
        menu.bar->addChild(button);
        // k also identifies the undo and hint items, so moving either to another place means
        // changing these tests too.
        if (item.k == 5) {
            button->setEnabled(false);
            menu.undo = button;
        } else if (item.k == 7) {
            menu.hint = button;
        }
    }
    return menu;
}

TableBuilder::StockArea TableBuilder::stockArea(std::function<void()> onDraw) {
    StockArea area;
    area.slotRight = spriteOr("card_base.png");
    CardSprite::setScale(area.slotRight);

    area.badge = spriteOr("stack_num_bg.png");
    area.count = whiteLabel("", 38);
    area.count->setPosition(area.badge->getContentSize().width / 2, area.badge->getContentSize().height / 2);
    area.badge->addChild(area.count);

    area.slotLeft = spriteOr("card_base.png");
    CardSprite::setScale(area.slotLeft);

    area.draw = felt::ui::Button::create("draw.png", "", "draw_disable.png");
    area.draw->addClickListener([onDraw = std::move(onDraw)](felt::Ref*) { onDraw(); });

    area.pile = felt::Sprite::create();
    area.pile->setTexture(CardSprite::sBgPath);
    // Only a made card back is cropped; a preset is shown whole.
    if (CardSprite::sbHasBgRect) area.pile->setTextureRect(CardSprite::sBgRect);
    CardSprite::setScale(area.pile);
    return area;
}

void TableBuilder::applyCardBack(Settings::BgType cardBack, float scaleX, float scaleY,
                                 felt::KeyValueStore& store) {
    // The scale is set before the branches because it applies to made and preset backs alike, and
    // the made one returns early.
    CardSprite::sScaleX = scaleX;
    CardSprite::sScaleY = scaleY;
    if (cardBack == Settings::COLOR || cardBack == Settings::PHOTO) {
        const std::string path = cardBack == Settings::COLOR
                                     ? Settings::getCardBgFilePath(&store)
                                     : Settings::getPhotoBgFilePath(&store, true, false);
        // Loading the picture first proves it readable before any of the card back statics change.
        if (!path.empty() && felt::TextureCache::shared().addImage(path)) {
            CardSprite::sbHasBgRect = true;
            CardSprite::sBgRect = felt::Rect(55, 0, 90, 128);
            CardSprite::sBgPath = path;
            return;
        }
        // The made card back is gone: the preset card back from now on.
        store.setInt("cardBgTypeKey", 0);
    }
    // Drops the crop of an earlier made back; sBgRect keeps its old value, which stockArea ignores
    // while this flag is false.
    CardSprite::sbHasBgRect = false;
    CardSprite::sBgPath = Settings::getBgPresetFilePath(true, cardBack, false);
}
