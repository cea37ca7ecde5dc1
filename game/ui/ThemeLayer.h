// The theme dialog: one scrolling list with the card back (three presets, a colour back, a photo
// back), the table background (three presets, a colour, a photo), the card size (two sliders and a
// preview), the removal effect (previewed where it is tapped) and the card-face artwork. Every
// choice is written to the settings store at once and marked by a selection image that glides to the
// chosen item. The owner applies card back, background, size and face when the dialog closes; the
// effect applies at once. Colours and photos are chosen through the host; the owner then calls the
// refresh operations (changeBgColor, changeCardImg, changeBgImg).
//
// Ownership: the accessor fields are children somewhere in the list and also retained by the dialog
// (setters retain the new object and release the old one; the destructor releases them all).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "felt/core/Application.h"
#include "felt/scene/Sprite.h"
#include "felt/ui/Slider.h"
#include "ui/PopupLayer.h"

namespace felt {
class Event;
class Touch;
namespace ui {
class ListView;
class Layout;
}  // namespace ui
}  // namespace felt

class ThemeLayer : public PopupLayer {
public:
    // An item of the list. Only a selectable item reacts to touches: the placeholders of a missing
    // colour or photo image are not.
    class ItemSprite : public felt::Sprite {
    public:
        static ItemSprite* create();
        static ItemSprite* create(const std::string& path);
        ~ItemSprite() override;

        bool selectable = true;
        // The item's own listener (tied to the item; removed with it).
        felt::RefPtr<felt::TouchListener> listener;

    protected:
        ItemSprite() = default;
    };

    // Also the sliders' tags.
    enum SliderType : int { SCALE_X = 1, SCALE_Y = 2 };
    // Item tags: card backs 0-4 (colour 3, photo 4) with the colour and gallery buttons 5 and 6;
    // backgrounds 10-14 with the buttons 15 and 16; effects 20-24; card faces 200-203.
    static constexpr int CARD_BASE_TAG = 0;
    static constexpr int BG_BASE_TAG = 10;
    static constexpr int PARTICLE_BASE_TAG = 20;
    static constexpr int FACE_BASE_TAG = 200;
    static constexpr int CLOSE_TAG = 0;

    using Callback = std::function<void()>;

    static ThemeLayer* create(const felt::Language& language, const Callback& callback);
    ~ThemeLayer() override;

    bool init() override;
    // The item listeners' ended and cancelled steps.
    void onTouchEnded(felt::Touch* touch, felt::Event* event) override;
    void onTouchCancelled(felt::Touch* touch, felt::Event* event) override;
    // Answers false: on the back key the owner closes the dialog as Close does.
    bool closePopup() override;
    // Close: the completion callback, then the dialog removes itself.
    void onButtonClicked(const int& tag) override;

    virtual felt::Sprite* getCardSelected() const { return cardSelected; }
    virtual void setCardSelected(felt::Sprite* value);
    virtual felt::Sprite* getSelected() const { return selected; }
    virtual void setSelected(felt::Sprite* value);
    virtual felt::Sprite* getParticleSelected() const { return particleSelected; }
    virtual void setParticleSelected(felt::Sprite* value);
    virtual ItemSprite* getColorSprite() const { return colorSprite; }
    virtual void setColorSprite(ItemSprite* value);
    virtual felt::Sprite* getCardFaceSelected() const { return cardFaceSelected; }
    virtual void setCardFaceSelected(felt::Sprite* value);
    virtual felt::Sprite* getScale1() const { return scale1; }
    virtual void setScale1(felt::Sprite* value);
    virtual felt::Sprite* getScale2() const { return scale2; }
    virtual void setScale2(felt::Sprite* value);
    virtual felt::Sprite* getScale3() const { return scale3; }
    virtual void setScale3(felt::Sprite* value);
    virtual ItemSprite* getTouchedItem() const { return touchedItem; }
    virtual void setTouchedItem(ItemSprite* value);
    virtual ItemSprite* getColorCardItem() const { return colorCardItem; }
    virtual void setColorCardItem(ItemSprite* value);
    virtual ItemSprite* getPhotoCardItem() const { return photoCardItem; }
    virtual void setPhotoCardItem(ItemSprite* value);
    virtual ItemSprite* getBgItem() const { return bgItem; }
    virtual void setBgItem(ItemSprite* value);

    // After a background colour was chosen (isCard false, isColor true), or after the composer
    // finished a colour card back (isCard true, isColor = it was saved).
    void changeBgColor(const bool& isCard, const bool& isColor);
    // After the composer finished a photo card back, saved or not.
    void changeCardImg();
    // After a photo background was picked.
    void changeBgImg();
    // Chooses effect `index` (0 none, 1-4) and previews it under the finger.
    void dispParticle(felt::Touch* touch, const int& index);
    // The title of the card-back or background section.
    static std::string getThemeTitle(const bool& isCard, const bool& japanese);

    // The item listeners' began step: claims a touch on a selectable item and enlarges it.
    bool onTouchBegan2(felt::Touch* touch, felt::Event* event);
    void onSliderValueChanged(felt::Ref* sender, felt::ui::Slider::EventType type);

    // For tests and the state dump.
    felt::ui::ListView* getList() const { return list_; }
    const std::vector<int>& getCardItemPositions() const { return cardPositions; }
    const std::vector<int>& getBgItemPositions() const { return bgPositions; }

protected:
    ThemeLayer() = default;

private:
    using PopupLayer::init;

    void initLayout(felt::ui::ListView* list, const bool& isCard, const float& size, const bool& japanese,
                    std::vector<int>& positions);
    void createParticle(felt::ui::ListView* list);
    void addHeader(felt::ui::ListView* list, const std::string& text);
    void addDivider(felt::ui::ListView* list);
    void addSlider(felt::ui::Layout* row, const int& type, const std::string& text, const float& value,
                   const float& y);
    ItemSprite* createImgBtn(const int& tag, const std::string& path);
    // "card_base.png", half transparent, not selectable: a colour or photo not made yet.
    ItemSprite* createPlaceholder(const int& tag);
    // Shows `path` through the card rectangle (card backs) or whole, or the placeholder look.
    void refreshImageItem(ItemSprite* item, const std::string& path, bool cardRect);
    void glide(felt::Node* mark, float x);

    felt::Language language = felt::Language::ENGLISH;
    Callback callback;
    std::vector<int> bgPositions;
    std::vector<int> cardPositions;
    felt::RefPtr<felt::Sprite> cardSelected;
    felt::RefPtr<felt::Sprite> selected;
    felt::RefPtr<felt::Sprite> particleSelected;
    felt::RefPtr<ItemSprite> colorSprite;
    felt::RefPtr<felt::Sprite> cardFaceSelected;
    felt::RefPtr<felt::Sprite> scale1;
    felt::RefPtr<felt::Sprite> scale2;
    felt::RefPtr<felt::Sprite> scale3;
    felt::RefPtr<ItemSprite> touchedItem;
    felt::RefPtr<ItemSprite> colorCardItem;
    felt::RefPtr<ItemSprite> photoCardItem;
    felt::RefPtr<ItemSprite> bgItem;
    float offset = 0;
    felt::ui::ListView* list_ = nullptr;  // child
};

// The card-face cursor's height for a face type: 500, 360, 220 for types 0-2, 80 for any other.
int getHeight(int faceType);
