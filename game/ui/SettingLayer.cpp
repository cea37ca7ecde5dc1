/*
 * Builds the settings dialog as a scrolling list of rows above a bar with three buttons, and
 * reacts to both. A control's tag ties the parts together: init gives each row's control its type
 * as tag, and the shared listeners switch on that tag to find the setting to change. A change goes
 * to the key-value store at once, so closing the dialog has nothing left to save. Button clicks
 * arrive through PopupLayer in onButtonClicked, and the back key in closePopup, which deals with
 * an open statistics dialog before the settings themselves.
 */
#include "ui/SettingLayer.h"

#include <vector>

#include "app/NativeController.h"
#include "cards/CardSprite.h"
#include "felt/backend/Clipboard.h"
#include "felt/core/Director.h"
#include "felt/io/KeyValueStore.h"
#include "felt/scene/ColorLayer.h"
#include "felt/scene/Label.h"
#include "felt/scene/Sprite.h"
#include "felt/ui/Button.h"
#include "felt/ui/Layout.h"
#include "felt/ui/ListView.h"
#include "store/ExtraSettings.h"
#include "store/Settings.h"
#include "ui/Captions.h"
#include "ui/NoticePopup.h"
#include "ui/StatisticsLayer.h"

namespace {
const char* const kFont = "fonts/NotoSansCJKjp-Medium.otf";
// The list in init has the same width, and placeRight measures from this edge, so the two have to
// agree.
constexpr float kRowWidth = 640;
constexpr float kHeaderHeight = 50;
constexpr float kControlRowHeight = 100;
constexpr float kDividerHeight = 50;
constexpr float kHeaderFontSize = 20;
constexpr felt::Color4B kHeaderColour{200, 200, 200, 255};
constexpr float kLabelFontSize = 26;
constexpr float kLabelX = 40;
constexpr felt::Color3B kRowHighlight{200, 200, 200};
constexpr std::uint8_t kRowHighlightOpacity = 50;
// Puts the statistics over the list, the bar and the bar's buttons, which are added at 0 or at the
// default order.
constexpr int kStatisticsZ = 103;
constexpr float kDealCodeFontSize = 20;

felt::ui::Layout* makeRow(float height) {
    felt::ui::Layout* row = felt::ui::Layout::create();
    row->setContentSize({kRowWidth, height});
    row->setTag(0);  // the link rows take their type as tag
    return row;
}

// Places `node` with its left edge at `x` and its centre at height `y`.
void placeLeft(felt::Node* node, float x, float y) {
    // Positions mean the node's centre here: a node 200 wide with its left edge at 40 goes to 140.
    // The size must be final before the call, as a later change of text moves the left edge.
    node->setPosition(x + node->getContentSize().width * 0.5f, y);
}

// Places `node` with its right edge `margin` from the row's right edge, its centre at height `y`.
void placeRight(felt::Node* node, float margin, float y) {
    // A box 60 wide with a margin of 20 has its centre at 640 - 20 - 30 = 590.
    node->setPosition(kRowWidth - margin - node->getContentSize().width * 0.5f, y);
}
}  // namespace

SettingLayer* SettingLayer::create(const felt::Language& language, const Callback& callback) {
    auto* layer = new SettingLayer;
    // init picks its captions by language, so the fields are filled in before the layer is handed
    // on to be initialised.
    layer->language = language;
    layer->callback = callback;
    return felt::createAutoreleased(layer);
}

SettingLayer::~SettingLayer() = default;

bool SettingLayer::init() {
    if (!PopupLayer::init({0, 0, 0, 255})) return false;
    const felt::Size win = felt::Director::getInstance()->getWinSize();
    const bool japanese = language == felt::Language::JAPANESE;

    // If the picture cannot be loaded, the opaque veil set just above still hides the table.
    if (felt::Sprite* background = felt::Sprite::create("background_wood.png")) {
        background->setPosition(win.width * 0.5f, win.height * 0.5f);
        addChild(background, 0);
    }
    // Added after the wood at the same order, so that it darkens the picture but not the list that
    // follows.
    addChild(felt::ColorLayer::create({0, 0, 0, 100}), 0);

    // These five are kept in fields that the listeners update. The extras have no such fields;
    // their values are read where their rows are made.
    dispTime = Settings::isDispTime();
    enabledSound = Settings::isEnabledSound();
    volume = Settings::getVolume();
    moveSpeed = Settings::getMoveSpeed();
    enabledCardFilp = Settings::isEnabledCardFlip();

    list_ = felt::ui::ListView::create();
    list_->setBounceEnabled(true);
    list_->setScrollBarPositionFromCorner({7, 7});
    list_->setContentSize({640, 860});
    // The list begins at 100, on top of the bar, and reaches up to 960.
    list_->setPosition(0, 100);
    list_->setItemsMargin(2);

    // Each helper pushes its row to the back, so the order of these calls is the order on the
    // screen.
    addHeader(list_, caption(Caption::SETTINGS, japanese));
    addCheckBox(list_, DISP_TIME, dispTime, caption(Caption::DISPLAY_TIME, japanese));
    addDivider(list_);
    addHeader(list_, caption(Caption::SOUND, japanese));
    addCheckBox(list_, SOUND, enabledSound, caption(Caption::ENABLE, japanese));
    addSlider(list_, VOLUME, 0.0f, 1.0f, volume, caption(Caption::VOLUME, japanese));
    addDivider(list_);
    addHeader(list_, caption(Caption::ANIMATION, japanese));
    addCheckBox(list_, CARD_FLIP, enabledCardFilp, caption(Caption::CARD_FLIP, japanese));
    // The caption calls this a duration though the field is named for speed; the slider keeps it
    // between 0.07 and 0.3.
    addSlider(list_, SPEED, 0.07f, 0.3f, moveSpeed, caption(Caption::DURATION, japanese));
    // The list can join the dialog half filled; the rows below are still pushed into it.
    addChild(list_, 0);
    addDivider(list_);
    addListItem(list_, PRIVACY_POLICY, caption(Caption::PRIVACY_POLICY, japanese));
    addDivider(list_);
    addListItem(list_, LICENSES, caption(Caption::LICENSES, japanese));
    // The extras come last, so every row above keeps its place.
    addDivider(list_);
    addHeader(list_, caption(Caption::EXTRAS, japanese));
    addCheckBox(list_, WINNABLE_ONLY, ExtraSettings::isWinnableOnly(), caption(Caption::WINNABLE_ONLY, japanese));
    addCheckBox(list_, WARN_UNWINNABLE, ExtraSettings::isWarnUnwinnable(),
                caption(Caption::WARN_UNWINNABLE, japanese));
    addListItem(list_, COPY_DEAL_CODE, caption(Caption::COPY_DEAL_CODE, japanese));
    // This is the row that addListItem has just pushed, so no other row may be added between that
    // call and this one.
    if (felt::ui::Widget* row = list_->getItems().back()) {
        // The caption moves up to make room for the code under it.
        for (felt::Node* child : row->getChildren())
            if (auto* label = dynamic_cast<felt::Label*>(child)) label->setPositionY(64);
        // The code may still be empty at this point; setDealCode fills the label in later through
        // the pointer kept here.
        dealCodeLabel_ = felt::Label::createWithTTF(dealCode_, kFont, kDealCodeFontSize);
        dealCodeLabel_->setTextColor(kHeaderColour);
        // In a row 100 high the caption now lies 14 above the middle and the code 22 below it.
        placeLeft(dealCodeLabel_, kLabelX, 28);
        row->addChild(dealCodeLabel_);
    }
    // Hints that lead to a win: after the rows above, which keep their places.
    addCheckBox(list_, WINNING_HINTS, ExtraSettings::isWinningHints(),
                caption(Caption::WINNING_HINTS, japanese));
    // Deal of the day: after every earlier row.
    addCheckBox(list_, DAILY_DEAL, ExtraSettings::isDailyDeal(), caption(Caption::DAILY_DEAL_SETTING, japanese));

    // The buttons lie on the bar but are the dialog's children: a colour layer's alpha is its
    // opacity, which would dim its children too.
    felt::ColorLayer* bar = felt::ColorLayer::create({0, 0, 0, 120}, win.width, 100);
    bar->setPosition(0, 0);
    addChild(bar);
    struct ButtonSpec {
        int tag;
        Caption text;
        int fontSize;
        float x;
    };
    // The buttons stand at one, two and a half and four fifths of the width: 128, 320 and 512 on a
    // window 640 wide. Just the statistics caption changes its size with the language.
    const ButtonSpec buttons[] = {
        {STATISTICS_TAG, Caption::STATISTICS, japanese ? 38 : 36, win.width * 0.2f},
        {SHARE_TAG, Caption::SHARE, 38, win.width * 0.5f},
        {CLOSE_TAG, Caption::CLOSE, 38, win.width * 0.8f},
    };
    for (const ButtonSpec& spec : buttons) {
        if (felt::ui::Button* button = createButton(spec.tag, caption(spec.text, japanese), spec.fontSize)) {
            // Half of the bar's height of 100, which centres the buttons on it.
            button->setPosition(spec.x, 50);
            addChild(button);
        }
    }
    return true;
}

// --- rows ------------------------------------------------------------------------------------------

felt::Label* SettingLayer::createLabel(const std::string& text) {
    return felt::Label::createWithTTF(text, kFont, kLabelFontSize);
}

felt::ui::CheckBox* SettingLayer::createSwitch(const int& type) {
    felt::ui::CheckBox* box = felt::ui::CheckBox::create(
        "ui/check_box_normal.png", "ui/check_box_normal_press.png", "ui/check_box_active.png",
        "ui/check_box_normal_disable.png", "ui/check_box_active_disable.png");
    // A missing box is no failure of the dialog: addCheckBox then shows the caption alone.
    if (!box) return nullptr;
    // The tag is all that onSwitchValueChanged has to tell one switch from another.
    box->setTag(type);
    box->addEventListener([this](felt::Ref* sender, felt::ui::CheckBox::EventType event) {
        onSwitchValueChanged(sender, event);
    });
    return box;
}

void SettingLayer::addHeader(felt::ui::ListView* list, const std::string& text) {
    felt::ui::Layout* row = makeRow(kHeaderHeight);
    if (felt::Label* label = felt::Label::createWithTTF(text, kFont, kHeaderFontSize)) {
        label->setTextColor(kHeaderColour);
        // A centre at half the label's height sets the text on the row's bottom edge, close to the
        // controls it heads.
        placeLeft(label, 10, label->getContentSize().height * 0.5f);
        row->addChild(label);
    }
    list->pushBackCustomItem(row);
}

void SettingLayer::addCheckBox(felt::ui::ListView* list, const int& type, const bool& value,
                               const std::string& text) {
    felt::ui::Layout* row = makeRow(kControlRowHeight);
    felt::ui::CheckBox* box = createSwitch(type);
    if (felt::Label* label = createLabel(text)) {
        // A caption too long for the room beside the box goes on to a second line.
        const float room = kRowWidth - kLabelX - 20 - (box ? box->getContentSize().width : 0) - 16;
        // With a box 60 wide the room is 640 - 40 - 20 - 60 - 16 = 504, the last 16 being the gap
        // between text and box.
        if (label->getContentSize().width > room) {
            // The fixed height of 84 leaves 8 free above and below. This has to come before
            // placeLeft, which works from the label's size.
            label->setDimensions(room, kControlRowHeight - 16);
            label->setVerticalAlignment(felt::TextVAlignment::CENTER);
        }
        placeLeft(label, kLabelX, 50);
        row->addChild(label);
    }
    if (box) {
        box->setSelected(value);
        placeRight(box, 20, 50);
        row->addChild(box);
    }
    list->pushBackCustomItem(row);
}

void SettingLayer::addSlider(felt::ui::ListView* list, const int& type, const float& minimum,
                             const float& maximum, const float& value, const std::string& text) {
    felt::ui::Layout* row = makeRow(kControlRowHeight);
    if (felt::Label* label = createLabel(text)) {
        placeLeft(label, kLabelX, 50);
        row->addChild(label);
    }
    felt::ui::Slider* slider =
        felt::ui::Slider::create("ui/sliderTrack.png", "ui/sliderProgress.png", "ui/switch-thumb.png");
    if (slider) {
        slider->setTag(type);
        // The range goes in before the value, so the value is not set against some other range.
        slider->setMinimum(minimum);
        slider->setMaximum(maximum);
        slider->setValue(value);
        slider->addEventListener([this](felt::Ref* sender, felt::ui::Slider::EventType event) {
            onSliderValueChanged(sender, event);
        });
        placeRight(slider, 48, 50);
        row->addChild(slider);
    }
    list->pushBackCustomItem(row);
}

void SettingLayer::addDivider(felt::ui::ListView* list) {
    felt::ui::Layout* row = makeRow(kDividerHeight);
    if (felt::Sprite* divider = felt::Sprite::create("ui/divider.png")) {
        // Anchored at its lower left corner, unlike the nodes placed by placeLeft, so that it
        // starts at the row's own corner.
        divider->setAnchorPoint({0, 0});
        divider->setPosition(0, 0);
        row->addChild(divider);
    }
    list->pushBackCustomItem(row);
}

void SettingLayer::addListItem(felt::ui::ListView* list, const int& type, const std::string& text) {
    felt::ui::Layout* row = makeRow(kControlRowHeight);
    // Replaces the 0 from makeRow; the touch listener below reads this tag to choose the action.
    row->setTag(type);
    row->setTouchEnabled(true);
    // The opacity is set once here; the highlight shows only while the listener has the colour
    // type at SOLID.
    row->setBackGroundColorOpacity(kRowHighlightOpacity);
    if (felt::Label* label = createLabel(text)) {
        placeLeft(label, kLabelX, 50);
        row->addChild(label);
    }
    // The row holds this listener, so a plain pointer to the row is enough; a counted one would
    // make the row keep itself alive.
    row->addTouchListener([this, row](felt::Ref*, felt::ui::TouchEventType event) {
        switch (event) {
            case felt::ui::TouchEventType::BEGAN:
                row->setBackGroundColorType(felt::ui::Layout::BackGroundColorType::SOLID);
                row->setBackGroundColor(kRowHighlight);
                break;
            // The highlight stays on during a move and goes when the touch ends or is cancelled.
            case felt::ui::TouchEventType::MOVED:
                break;
            case felt::ui::TouchEventType::ENDED:
                // The highlight is taken off before the action runs. A cancelled touch gets the
                // same reset but starts no action.
                row->setBackGroundColorType(felt::ui::Layout::BackGroundColorType::NONE);
                if (row->getTag() == PRIVACY_POLICY)
                    platform::NativeController::privacyPolicy();
                else if (row->getTag() == LICENSES)
                    platform::NativeController::licences();
                else if (row->getTag() == COPY_DEAL_CODE)
                    copyDealCode();
                break;
            case felt::ui::TouchEventType::CANCELED:
                row->setBackGroundColorType(felt::ui::Layout::BackGroundColorType::NONE);
                break;
        }
    });
    list->pushBackCustomItem(row);
}

// --- reactions ---------------------------------------------------------------------------------------

void SettingLayer::onSwitchValueChanged(felt::Ref* sender, felt::ui::CheckBox::EventType type) {
    // A tag is all that is needed, so the sender is taken as a plain node and not as a check box.
    auto* node = dynamic_cast<felt::Node*>(sender);
    if (!node) return;
    // An event other than SELECTED counts as switched off.
    const bool value = type == felt::ui::CheckBox::EventType::SELECTED;
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    switch (node->getTag()) {
        case DISP_TIME:
            dispTime = value;
            store.setBool("timeKey", value);
            break;
        case SOUND:
            enabledSound = value;
            store.setBool("soundKey", value);
            break;
        case CARD_FLIP:
            enabledCardFilp = value;
            store.setBool("flipKey", value);
            break;
        // From here on the cases write to the store alone, as the extras have no field in this
        // dialog.
        case WINNABLE_ONLY:
            store.setBool(ExtraSettings::WINNABLE_ONLY_KEY, value);
            break;
        case WARN_UNWINNABLE:
            store.setBool(ExtraSettings::WARN_UNWINNABLE_KEY, value);
            break;
        case WINNING_HINTS:
            store.setBool(ExtraSettings::WINNING_HINTS_KEY, value);
            break;
        case DAILY_DEAL:
            store.setBool(ExtraSettings::DAILY_DEAL_KEY, value);
            break;
        default:
            break;
    }
}

// The kind of event is not looked at: whatever the slider reports, its present value is read and
// stored.
void SettingLayer::onSliderValueChanged(felt::Ref* sender, felt::ui::Slider::EventType) {
    auto* slider = dynamic_cast<felt::ui::Slider*>(sender);
    if (!slider) return;
    const float value = slider->getValue();
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    switch (slider->getTag()) {
        case VOLUME:
            volume = value;
            CardSprite::sVolume = value;  // the next card sound plays at the new volume
            store.setFloat("volumeKey", value);
            break;
        case SPEED:
            moveSpeed = value;
            store.setFloat("speedKey", value);
            break;
        default:
            break;
    }
}

// --- deal code ------------------------------------------------------------------------------------------

void SettingLayer::setDealCode(const std::string& code) {
    // Kept even when there is no label yet, because init takes the label's first text from this
    // field.
    dealCode_ = code;
    if (dealCodeLabel_) {
        dealCodeLabel_->setString(code);
        // The new text may have another width, and the position is that of the centre. Going from
        // 200 to 240 wide moves the centre from 140 to 160 and keeps the left edge at 40.
        placeLeft(dealCodeLabel_, kLabelX, 28);
    }
}

void SettingLayer::copyDealCode() {
    // An empty code leaves the clipboard untouched and is reported as not copied, just like a
    // failed copy.
    const bool copied = !dealCode_.empty() && felt::clipboard::setText(dealCode_);
    const bool japanese = language == felt::Language::JAPANESE;
    // The notice goes beside the dialog, over it and over the focus ring, and outlives a quick Close.
    felt::Node* owner = getParent() ? getParent() : this;
    // The loop runs over a copy of the children, since removing one changes the owner's list.
    // Notices still open are removed first, so repeated taps do not pile them up.
    for (felt::Node* child : std::vector<felt::Node*>(owner->getChildren()))
        if (dynamic_cast<NoticePopup*>(child)) child->removeFromParentAndCleanup(true);
    if (NoticePopup* notice =
            NoticePopup::create(caption(copied ? Caption::DEAL_CODE_COPIED : Caption::DEAL_CODE_NOT_COPIED, japanese)))
        owner->addChild(notice, NoticePopup::Z_ORDER);
}

// --- buttons and the back key --------------------------------------------------------------------------

void SettingLayer::onButtonClicked(const int& tag) {
    switch (tag) {
        case STATISTICS_TAG:
            // One statistics dialog at a time (its veil covers the bar, so this is only a guard).
            if (getChildByTag(STATISTICS_LAYER_TAG)) return;
            // The tag given here is what the guard above and closePopup use to find the open
            // dialog again.
            if (StatisticsLayer* statistics = StatisticsLayer::create(language))
                addChild(statistics, kStatisticsZ, STATISTICS_LAYER_TAG);
            break;
        case SHARE_TAG:
            platform::NativeController::shared();
            break;
        case CLOSE_TAG:
            // The dialog does not remove itself: closing is left to the callback, and without one
            // the button does nothing.
            if (callback) {
                const Callback copy = callback;  // the owner removes this dialog from inside
                copy(this);
            }
            break;
        default:
            break;
    }
}

bool SettingLayer::closePopup() {
    felt::Node* child = getChildByTag(STATISTICS_LAYER_TAG);
    // With no statistics open, the answer false tells the owner to close the settings.
    if (!child) return false;
    auto* popup = dynamic_cast<PopupLayer*>(child);
    // The statistics dialog is asked first, as it may have something of its own to close. If it
    // says false it is removed here, and true is returned so the settings stay open: one press of
    // the back key goes back one level.
    if (popup && popup->closePopup()) return true;
    child->removeFromParentAndCleanup(true);
    return true;
}
