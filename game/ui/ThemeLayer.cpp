/*
 * Builds a scrolling dialog for choosing card backs, backgrounds, card size, a particle effect and
 * card faces, and writes the choices to the key-value store at once. init fills list_ row by row;
 * the x positions that initLayout records are used again by createParticle and by the marks that
 * glide along a row. A touch on an item runs through onTouchBegan2, onTouchEnded and
 * onTouchCancelled with touchedItem as the shared state, and the item's tag decides what happens.
 * changeBgColor, changeCardImg and changeBgImg bring the colour and photo items and their marks up
 * to date.
 */
#include "ui/ThemeLayer.h"

#include "app/NativeController.h"
#include "cards/ParticleUtil.h"
#include "felt/action/Actions.h"
#include "felt/core/Director.h"
#include "felt/event/Event.h"
#include "felt/event/EventDispatcher.h"
#include "felt/event/Touch.h"
#include "felt/io/KeyValueStore.h"
#include "felt/render/TextureCache.h"
#include "felt/scene/ColorLayer.h"
#include "felt/scene/Label.h"
#include "felt/scene/ParticleSystem.h"
#include "felt/ui/Button.h"
#include "felt/ui/Layout.h"
#include "felt/ui/ListView.h"
#include "store/Settings.h"
#include "ui/Captions.h"

namespace {
const char* const kFont = "fonts/NotoSansCJKjp-Medium.otf";
const char* const kPlaceholder = "card_base.png";
constexpr felt::Color4B kTextColour{53, 53, 53, 255};
constexpr float kRowWidth = 640;
constexpr float kFontSize = 26;
// Made card backs are 145 x 164 images whose card lies in this rectangle (frame included).
constexpr felt::Rect kCardRect{55, 0, 90, 128};
constexpr felt::Rect kColourSwatchRect{0, 0, 90, 135};
constexpr float kFallbackItemWidth = 90;  // an item whose image is missing still takes its place
constexpr int kItemZ = 101;
constexpr float kItemRowY = 90;
constexpr float kEffectRowY = 200;
constexpr float kPressedScale = 1.1f;
constexpr float kPressSeconds = 0.05f;
constexpr float kGlideSeconds = 0.2f;
constexpr std::uint8_t kPlaceholderOpacity = 50;

// All rows share one width, so an x recorded in initLayout for one row also fits the row of colour
// and gallery buttons and the row of effects.
felt::ui::Layout* makeRow(float height) {
    felt::ui::Layout* row = felt::ui::Layout::create();
    row->setContentSize({kRowWidth, height});
    return row;
}

felt::Label* darkLabel(const std::string& text) {
    felt::Label* label = felt::Label::createWithTTF(text, kFont, kFontSize);
    if (!label) return nullptr;
    label->setTextColor(kTextColour);
    label->getContentSize();  // lays the glyphs out before the first draw
    return label;
}

// The position list's entry, or the first one for a stored index outside it.
int positionAt(const std::vector<int>& positions, int index) {
    // An empty list gives 0; with five entries, both -1 and 5 fall back to the first.
    if (positions.empty()) return 0;
    if (index < 0 || index >= static_cast<int>(positions.size())) index = 0;
    return positions[static_cast<std::size_t>(index)];
}
}  // namespace

// The y of a card face in its row, used for the faces and for the cursor alike so that they match.
// The faces stand 140 apart, from 500 down to 80, and any type other than 0 to 2 gets the lowest
// place.
int getHeight(int faceType) {
    switch (faceType) {
        case 0:
            return 500;
        case 1:
            return 360;
        case 2:
            return 220;
        default:
            return 80;
    }
}

// --- ItemSprite ------------------------------------------------------------------------------------

ThemeLayer::ItemSprite* ThemeLayer::ItemSprite::create() {
    auto* item = new ItemSprite;
    if (item->init()) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

ThemeLayer::ItemSprite* ThemeLayer::ItemSprite::create(const std::string& path) {
    auto* item = new ItemSprite;
    // A file that cannot be loaded gives null rather than an empty sprite; initLayout relies on
    // this to put a placeholder in its place.
    if (item->initWithFile(path)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

ThemeLayer::ItemSprite::~ItemSprite() {
    if (!listener) return;
    // The item may go without a clean-up: its listener must not call into the dialog afterwards.
    listener->onTouchBegan = nullptr;
    listener->onTouchEnded = nullptr;
    listener->onTouchCancelled = nullptr;
    if (felt::Director* director = felt::Director::peekInstance())
        if (felt::EventDispatcher* events = director->getEventDispatcher())
            events->removeListener(listener.get());
}

// --- ThemeLayer ------------------------------------------------------------------------------------

ThemeLayer* ThemeLayer::create(const felt::Language& language, const Callback& callback) {
    auto* layer = new ThemeLayer;
    layer->language = language;
    layer->callback = callback;
    return felt::createAutoreleased(layer);
}

ThemeLayer::~ThemeLayer() = default;

std::string ThemeLayer::getThemeTitle(const bool& isCard, const bool& japanese) {
    return caption(isCard ? Caption::CARD_BACK : Caption::BACKGROUND, japanese);
}

bool ThemeLayer::init() {
    if (!PopupLayer::init({220, 220, 220, 255})) return false;
    const felt::Size win = felt::Director::getInstance()->getWinSize();
    const bool japanese = language == felt::Language::JAPANESE;
    offset = (win.width - 640) / 2;

    list_ = felt::ui::ListView::create();
    list_->setBounceEnabled(true);
    list_->setScrollBarPositionFromCorner({7, 7});
    list_->setContentSize({640, 870});
    // The list starts at 90, the height of the bar at the bottom, so the two do not overlap.
    list_->setPosition(0, 90);
    list_->setItemsMargin(2);
    addChild(list_);

    initLayout(list_, true, 0, japanese, cardPositions);
    // This must come before createParticle, which places the effects at bgPositions.
    initLayout(list_, false, 0, japanese, bgPositions);

    // Card size: three previews of the first preset and the two sliders.
    addDivider(list_);
    addHeader(list_, caption(Caption::CARD_SIZE, japanese));
    felt::ui::Layout* sizeRow = makeRow(280);
    const float scaleX = Settings::getCardScaleX();
    const float scaleY = Settings::getCardScaleY();
    felt::Sprite* previews[3] = {};
    for (int k = 0; k < 3; ++k) {
        felt::Sprite* preview = felt::Sprite::create(Settings::getBgPresetFilePath(true, 0, true));
        if (!preview) continue;
        // The factors 4 to 6 set the previews side by side at full scale: an image 90 wide gives
        // the centres 360, 450 and 540.
        preview->setPosition(static_cast<float>(k + 4) * preview->getContentSize().width, 160);
        preview->setScale(scaleX, scaleY);
        sizeRow->addChild(preview);
        previews[k] = preview;
    }
    setScale1(previews[0]);
    setScale2(previews[1]);
    setScale3(previews[2]);
    addSlider(sizeRow, SCALE_X, caption(Caption::SLIDER_WIDTH, japanese), scaleX, 200);
    addSlider(sizeRow, SCALE_Y, caption(Caption::SLIDER_HEIGHT, japanese), scaleY, 100);
    list_->pushBackCustomItem(sizeRow);

    createParticle(list_);

    // Card faces with the cursor beside the chosen one.
    addDivider(list_);
    addHeader(list_, caption(Caption::CARD_FACE, japanese));
    // 590 high: the header's text reaches 10 points below its own row, and the cursor around the
    // first face (top at 571) needs room under it, as the card-back mark has.
    felt::ui::Layout* faceRow = makeRow(590);
    float lastFaceWidth = 0;
    for (int type = 0; type < 4; ++type) {
        ItemSprite* face =
            createImgBtn(FACE_BASE_TAG + type, "card_type" + std::to_string(type + 1) + ".png");
        if (!face) continue;
        // The cursor below takes its x from the width of the last face that loaded, so it lines up
        // when the faces are equally wide.
        lastFaceWidth = face->getContentSize().width;
        face->setPosition(offset + lastFaceWidth / 2 + 50, static_cast<float>(getHeight(type)));
        faceRow->addChild(face, kItemZ);
    }
    if (felt::Sprite* cursor = felt::Sprite::create("cursor.png")) {
        cursor->setPosition(offset + lastFaceWidth / 2 + 50,
                            static_cast<float>(getHeight(Settings::getCardFaceType())));
        faceRow->addChild(cursor, 0);
        setCardFaceSelected(cursor);
    }
    list_->pushBackCustomItem(faceRow);

    // Close lies on the bar but is the dialog's child: a colour layer's alpha is its opacity, which
    // would dim its children too.
    felt::ColorLayer* bar = felt::ColorLayer::create({255, 255, 255, 120}, win.width, 90);
    bar->setPosition(0, 0);
    addChild(bar);
    if (felt::ui::Button* close = createButton(CLOSE_TAG, caption(Caption::CLOSE, japanese), 38)) {
        close->setPosition(win.width * 0.85f, 45);
        close->setTitleColor({104, 159, 56});
        addChild(close);
    }
    return true;
}

// Builds one section: the header, a row of five items with the mark behind the chosen one, and a
// row with the colour and gallery buttons. Tags count up from base: 0 to 2 are presets, 3 the
// colour item, 4 the photo item, 5 and 6 the two buttons; onTouchEnded decodes them the same way.
void ThemeLayer::initLayout(felt::ui::ListView* list, const bool& isCard, const float&, const bool& japanese,
                            std::vector<int>& positions) {
    positions.clear();
    if (!isCard) addDivider(list);
    addHeader(list, getThemeTitle(isCard, japanese));

    felt::ui::Layout* row = makeRow(180);
    const int base = isCard ? CARD_BASE_TAG : BG_BASE_TAG;
    felt::KeyValueStore* store = &felt::KeyValueStore::shared();

    std::vector<ItemSprite*> items;
    for (int type = 0; type < 3; ++type)
        items.push_back(createImgBtn(base + type, Settings::getBgPresetFilePath(isCard, type, true)));

    // Fourth: the colour item. Fifth: the photo item. A missing image gives a placeholder.
    ItemSprite* colourItem = nullptr;
    if (isCard) {
        // A card's colour item is a picture read from a file, unlike the background's, which is a
        // tinted swatch. An empty path or a failed load gives the placeholder.
        const std::string path = Settings::getCardBgFilePath(store);
        colourItem = path.empty() ? nullptr : createImgBtn(base + 3, path);
        if (colourItem)
            colourItem->setTextureRect(kCardRect);
        else
            colourItem = createPlaceholder(base + 3);
        // Kept even when it is a placeholder, since changeBgColor later turns this same item into
        // the real one through refreshImageItem.
        setColorCardItem(colourItem);
    } else {
        // The empty path makes a sprite without an image, so the rectangle set below is what gives
        // it a size, for the layout as well as for the touch test in onTouchBegan2.
        colourItem = createImgBtn(base + 3, "");
        if (colourItem) {
            colourItem->setTextureRect(kColourSwatchRect);
            colourItem->setColor(Settings::getBgColor(false, store));
        }
        setColorSprite(colourItem);
    }
    items.push_back(colourItem);

    const std::string photoPath = Settings::getPhotoBgFilePath(store, isCard, true);
    ItemSprite* photoItem = photoPath.empty() ? nullptr : createImgBtn(base + 4, photoPath);
    if (photoItem && isCard)
        photoItem->setTextureRect(kCardRect);
    else if (!photoItem)
        photoItem = createPlaceholder(base + 4);
    if (isCard)
        setPhotoCardItem(photoItem);
    else
        setBgItem(photoItem);
    items.push_back(photoItem);

    float x = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const float width = items[i] ? items[i]->getContentSize().width : kFallbackItemWidth;
        // Each centre lies half the item's own width plus 65 beyond the one before. Five items 90
        // wide give 75, 185, 295, 405 and 515, with gaps of 20 between them.
        x = i == 0 ? width / 2 + 30 : x + width / 2 + 65;
        // Recorded even for a missing item, so that the list has five entries and an index in it
        // equals the item's offset from base; positions[3] and positions[4] below depend on that.
        positions.push_back(static_cast<int>(x));
        if (!items[i]) continue;
        items[i]->setPosition(x, kItemRowY);
        row->addChild(items[i], kItemZ);
    }

    // The stored type serves as the index; one outside 0 to 4 puts the mark on the first item.
    const int chosen = static_cast<int>(Settings::getBgType(isCard, store));
    if (felt::Sprite* mark =
            felt::Sprite::create(isCard ? "selected_card_back.png" : "selected_background_s.png")) {
        mark->setPosition(static_cast<float>(positionAt(positions, chosen)), kItemRowY);
        row->addChild(mark, 0);
        if (isCard)
            setCardSelected(mark);
        else
            setSelected(mark);
    }
    list->pushBackCustomItem(row);

    felt::ui::Layout* buttons = makeRow(80);
    if (ItemSprite* colour = createImgBtn(base + 5, "ui/ic_color_lens_black_36dp.png")) {
        colour->setPosition(static_cast<float>(positions[3]), 40);
        buttons->addChild(colour, 0);
    }
    if (ItemSprite* gallery = createImgBtn(base + 6, "ui/ic_image_black_36dp.png")) {
        gallery->setPosition(static_cast<float>(positions[4]), 40);
        buttons->addChild(gallery, 0);
    }
    list->pushBackCustomItem(buttons);
}

void ThemeLayer::createParticle(felt::ui::ListView* list) {
    const bool japanese = language == felt::Language::JAPANESE;
    addDivider(list);
    addHeader(list, caption(Caption::EFFECT, japanese));
    felt::ui::Layout* row = makeRow(300);
    for (int i = 0; i < 5; ++i) {
        // Effect 0 is the picture for no effect and has a Japanese variant; 1 to 4 use
        // particle1.png to particle4.png.
        const std::string image = i == 0 ? (japanese ? "particle_none_ja.png" : "particle_none.png")
                                         : "particle" + std::to_string(i) + ".png";
        if (ItemSprite* item = createImgBtn(PARTICLE_BASE_TAG + i, image)) {
            item->setPosition(static_cast<float>(positionAt(bgPositions, i)), kEffectRowY);
            row->addChild(item, 0);
        }
    }
    const int index = Settings::getParticleIndex();
    // Added after the items at the same z-order: the mark frames the chosen effect from above.
    if (felt::Sprite* mark = felt::Sprite::create("selected_background_s.png")) {
        // An index of 5 or more is taken as 0 here, and positionAt does the same for a negative
        // one.
        mark->setPosition(static_cast<float>(positionAt(bgPositions, index < 5 ? index : 0)), kEffectRowY);
        row->addChild(mark, 0);
        setParticleSelected(mark);
    }
    list->pushBackCustomItem(row);
}

void ThemeLayer::addHeader(felt::ui::ListView* list, const std::string& text) {
    felt::ui::Layout* row = makeRow(40);
    if (felt::Label* label = darkLabel(text)) {
        // The centre is 10 below half the text's height: a label 40 high sits at 10 and spans -10
        // to 30, reaching into the row beneath.
        label->setPosition(320, label->getContentSize().height / 2 - 10);
        row->addChild(label);
    }
    list->pushBackCustomItem(row);
}

void ThemeLayer::addDivider(felt::ui::ListView* list) {
    list->pushBackCustomItem(makeRow(20));
}

void ThemeLayer::addSlider(felt::ui::Layout* row, const int& type, const std::string& text,
                           const float& value, const float& y) {
    if (felt::Label* label = darkLabel(text)) {
        label->setPosition(80, y + 55);
        row->addChild(label);
    }
    felt::ui::Slider* slider =
        felt::ui::Slider::create("ui/sliderTrack.png", "ui/sliderProgress.png", "ui/switch-thumb.png");
    if (!slider) return;
    slider->setTag(type);
    slider->setMinimum(0.7f);
    slider->setMaximum(1.0f);
    // Set before the listener is attached, so showing the stored value does not write it back.
    slider->setValue(value);
    slider->addEventListener([this](felt::Ref* sender, felt::ui::Slider::EventType event) {
        onSliderValueChanged(sender, event);
    });
    slider->setPosition(slider->getContentSize().width / 2 + 30, y);
    row->addChild(slider);
}

// Makes a touchable sprite and gives it a listener of its own that reports to this dialog. An
// empty path means a sprite without an image; null comes back if the sprite could not be made. The
// callbacks hold a plain this, which is why ItemSprite's destructor empties them.
ThemeLayer::ItemSprite* ThemeLayer::createImgBtn(const int& tag, const std::string& path) {
    ItemSprite* item = path.empty() ? ItemSprite::create() : ItemSprite::create(path);
    if (!item) return nullptr;
    item->setTag(tag);
    item->listener = felt::TouchListener::create();
    item->listener->setSwallowTouches(true);
    item->listener->onTouchBegan = [this](felt::Touch* touch, felt::Event* event) {
        return onTouchBegan2(touch, event);
    };
    item->listener->onTouchEnded = [this](felt::Touch* touch, felt::Event* event) {
        onTouchEnded(touch, event);
    };
    item->listener->onTouchCancelled = [this](felt::Touch* touch, felt::Event* event) {
        onTouchCancelled(touch, event);
    };
    felt::Director::getInstance()->getEventDispatcher()->addListener(item->listener.get(), item);
    return item;
}

// Stands in for a missing picture: dim, and refused by onTouchBegan2 through selectable.
// refreshImageItem undoes both when a picture arrives.
ThemeLayer::ItemSprite* ThemeLayer::createPlaceholder(const int& tag) {
    ItemSprite* item = createImgBtn(tag, kPlaceholder);
    if (!item) return nullptr;
    item->selectable = false;
    item->setOpacity(kPlaceholderOpacity);
    return item;
}

// --- touches ---------------------------------------------------------------------------------------

bool ThemeLayer::onTouchBegan2(felt::Touch* touch, felt::Event* event) {
    auto* item = dynamic_cast<ItemSprite*>(event ? event->getCurrentTarget() : nullptr);
    // Refuses the touch while another item is held, so a second finger cannot start a second
    // press.
    if (!item || !item->selectable || touchedItem) return false;
    // The touch is compared in the item's own space, so the test holds wherever the list has been
    // scrolled.
    const felt::Vec2 local = item->convertToNodeSpace(touch->getLocation());
    const felt::Size size = item->getContentSize();
    if (!felt::Rect(0, 0, size.width, size.height).containsPoint(local)) return false;
    item->stopAllActions();
    item->runAction(felt::ScaleTo::create(kPressSeconds, kPressedScale));
    setTouchedItem(item);
    return true;
}

void ThemeLayer::onTouchEnded(felt::Touch* touch, felt::Event* event) {
    if (!touchedItem || !event || event->getCurrentTarget() != touchedItem) return;
    felt::RefPtr<ThemeLayer> self(this);
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    const int tag = touchedItem->getTag();
    if (tag >= CARD_BASE_TAG && tag <= CARD_BASE_TAG + 4) {
        // The offset from the base tag is both the stored type and the index of the mark's
        // position: CARD_BASE_TAG + 3 stores 3 and moves the mark to cardPositions[3].
        store.setInt("cardBgTypeKey", tag - CARD_BASE_TAG);
        glide(cardSelected, static_cast<float>(positionAt(cardPositions, tag - CARD_BASE_TAG)));
    } else if (tag >= BG_BASE_TAG && tag <= BG_BASE_TAG + 4) {
        store.setInt("bgTypeKey", tag - BG_BASE_TAG);
        glide(selected, static_cast<float>(positionAt(bgPositions, tag - BG_BASE_TAG)));
    } else if (tag == CARD_BASE_TAG + 5 || tag == BG_BASE_TAG + 5) {
        const bool isCard = tag == CARD_BASE_TAG + 5;
        // This branch itself does not change the stored type; changeBgColor does.
        platform::NativeController::showColorPicker(isCard, Settings::getBgColor(isCard));
    } else if (tag == CARD_BASE_TAG + 6 || tag == BG_BASE_TAG + 6) {
        platform::NativeController::pickGallery(tag == CARD_BASE_TAG + 6);
    } else if (tag >= PARTICLE_BASE_TAG && tag <= PARTICLE_BASE_TAG + 4) {
        dispParticle(touch, tag - PARTICLE_BASE_TAG);
    } else if (tag >= FACE_BASE_TAG && tag <= FACE_BASE_TAG + 3) {
        // Stored first, because the cursor's target height is read back through Settings.
        store.setInt("cardFaceTypeKey", tag - FACE_BASE_TAG);
        if (cardFaceSelected) {
            cardFaceSelected->stopAllActions();
            cardFaceSelected->runAction(felt::EaseBackOut::create(felt::MoveTo::create(
                kGlideSeconds, {cardFaceSelected->getPositionX(),
                                static_cast<float>(getHeight(Settings::getCardFaceType()))})));
        }
    }
    // A finished touch ends like a cancelled one: the item shrinks back and touchedItem is
    // cleared. Without this, onTouchBegan2 would refuse every later touch.
    onTouchCancelled(touch, event);
}

void ThemeLayer::onTouchCancelled(felt::Touch*, felt::Event*) {
    if (!touchedItem) return;
    touchedItem->stopAllActions();
    touchedItem->runAction(felt::ScaleTo::create(kPressSeconds, 1.0f));
    setTouchedItem(nullptr);
}

// Moves a mark sideways and leaves its height alone; EaseBackOut carries it slightly past x before
// it settles. A mark whose image was missing is null and is skipped.
void ThemeLayer::glide(felt::Node* mark, float x) {
    if (!mark) return;
    mark->stopAllActions();  // a glide still running would fight the new one
    mark->runAction(
        felt::EaseBackOut::create(felt::MoveTo::create(kGlideSeconds, {x, mark->getPositionY()})));
}

void ThemeLayer::dispParticle(felt::Touch* touch, const int& index) {
    // The order matters: the index is stored before Settings is asked for the path, and the path
    // is handed to ParticleUtil before it is asked for the particles.
    felt::KeyValueStore::shared().setInt("particle_key", index);
    ParticleUtil::setPath(Settings::getParticlePath());
    const float x = static_cast<float>(positionAt(bgPositions, index));
    glide(particleSelected, x);
    if (felt::ParticleSystem* particles = ParticleUtil::get()) {
        // The effect starts 30 below the finger: a touch at y 400 gives 370. It is added to the
        // dialog and not to the row, so the list does not carry it along when scrolled.
        particles->setPosition(x, (touch ? touch->getLocation().y : 0) - 30);
        addChild(particles);
    }
}

void ThemeLayer::onSliderValueChanged(felt::Ref* sender, felt::ui::Slider::EventType) {
    auto* slider = dynamic_cast<felt::ui::Slider*>(sender);
    // Without all three previews the sliders neither scale nor store anything.
    if (!scale1 || !scale2 || !scale3 || !slider) return;
    const float value = slider->getValue();
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    if (slider->getTag() == SCALE_X) {
        for (felt::Sprite* preview : {scale1, scale2, scale3}) preview->setScaleX(value);
        store.setFloat("card_s_x_Key", value);
    } else {
        for (felt::Sprite* preview : {scale1, scale2, scale3}) preview->setScaleY(value);
        store.setFloat("card_s_y_Key", value);
    }
}

// --- closing and refreshing ------------------------------------------------------------------------

bool ThemeLayer::closePopup() {
    return false;
}

// Any button tag closes the dialog, after the callback has run. The callback is called through a
// copy, and self holds the dialog, so both last even if the callback clears the field or removes
// the dialog.
void ThemeLayer::onButtonClicked(const int&) {
    felt::RefPtr<ThemeLayer> self(this);
    if (callback) {
        const Callback copy = callback;
        copy();
    }
    removeFromParentAndCleanup(true);
}

// Shows the picture at path in an existing item, which keeps its tag, listener and place. The
// texture is reloaded first, as the file may have been rewritten under the same path. An empty
// path or a failed load turns the item into a placeholder.
void ThemeLayer::refreshImageItem(ItemSprite* item, const std::string& path, bool cardRect) {
    if (!item) return;
    if (!path.empty() && felt::TextureCache::shared().reloadTexture(path) && item->setTexture(path)) {
        if (cardRect) item->setTextureRect(kCardRect);
        item->selectable = true;
        item->setOpacity(255);
        return;
    }
    item->setTexture(std::string(kPlaceholder));
    item->selectable = false;
    item->setOpacity(kPlaceholderOpacity);
}

// With isColor the colour item is redrawn and becomes the choice; without it the choice goes back
// to the first preset. The type is stored and the mark glides in both cases.
void ThemeLayer::changeBgColor(const bool& isCard, const bool& isColor) {
    if (isColor) {
        if (isCard)
            refreshImageItem(colorCardItem, Settings::getCardBgFilePath(), true);
        else if (colorSprite)
            colorSprite->setColor(Settings::getBgColor(false));
    }
    const int type = isColor ? Settings::COLOR : Settings::PRESET0;
    felt::KeyValueStore::shared().setInt(isCard ? "cardBgTypeKey" : "bgTypeKey", type);
    if (isCard)
        glide(cardSelected, static_cast<float>(positionAt(cardPositions, type)));
    else
        glide(selected, static_cast<float>(positionAt(bgPositions, type)));
}

// Refreshes the photo item and puts the mark at the stored type. Nothing is written here, so a new
// type must already be stored when this is called; the mark jumps instead of gliding.
void ThemeLayer::changeCardImg() {
    if (photoCardItem)
        refreshImageItem(photoCardItem, Settings::getPhotoBgFilePath(nullptr, true, true), true);
    if (cardSelected)
        cardSelected->setPositionX(static_cast<float>(positionAt(cardPositions, Settings::getBgType(true))));
}

void ThemeLayer::changeBgImg() {
    if (bgItem) refreshImageItem(bgItem, Settings::getPhotoBgFilePath(nullptr, false, true), false);
    if (selected)
        selected->setPositionX(static_cast<float>(positionAt(bgPositions, Settings::getBgType(false))));
}

// --- accessors -------------------------------------------------------------------------------------

void ThemeLayer::setCardSelected(felt::Sprite* value) { cardSelected = value; }
void ThemeLayer::setSelected(felt::Sprite* value) { selected = value; }
void ThemeLayer::setParticleSelected(felt::Sprite* value) { particleSelected = value; }
void ThemeLayer::setColorSprite(ItemSprite* value) { colorSprite = value; }
void ThemeLayer::setCardFaceSelected(felt::Sprite* value) { cardFaceSelected = value; }
void ThemeLayer::setScale1(felt::Sprite* value) { scale1 = value; }
void ThemeLayer::setScale2(felt::Sprite* value) { scale2 = value; }
void ThemeLayer::setScale3(felt::Sprite* value) { scale3 = value; }
// Set from an accepted touch until onTouchCancelled clears it; while it is set, no other item can
// be pressed.
void ThemeLayer::setTouchedItem(ItemSprite* value) { touchedItem = value; }
void ThemeLayer::setColorCardItem(ItemSprite* value) { colorCardItem = value; }
void ThemeLayer::setPhotoCardItem(ItemSprite* value) { photoCardItem = value; }
void ThemeLayer::setBgItem(ItemSprite* value) { bgItem = value; }
