// The settings dialog: a full-screen list of the options (clock, sound, volume, card flip, move
// duration) and two links (privacy policy, licences), with Statistics, Share and Close at the bottom.
// Every change is written to the settings store at once; the owner reads the values back through the
// getters when the dialog closes. The statistics dialog opens on top of it as its child (tag 103).
#pragma once

#include <functional>
#include <string>

#include "felt/core/Application.h"
#include "felt/ui/CheckBox.h"
#include "felt/ui/Slider.h"
#include "ui/PopupLayer.h"

namespace felt {
class Label;
namespace ui {
class ListView;
}
}  // namespace felt

class SettingLayer : public PopupLayer {
public:
    // Also the tags of the check boxes, the sliders and the link rows.
    enum SwitchType : int {
        DISP_TIME = 1,
        SOUND = 2,
        CARD_FLIP = 3,
        WINNABLE_ONLY = 4,
        WARN_UNWINNABLE = 5,
        WINNING_HINTS = 6,
        DAILY_DEAL = 8,  // "Deal of the day in New"
    };
    enum SliderType : int { VOLUME = 10, SPEED = 11 };
    enum ListItemType : int { LICENSES = 1, PRIVACY_POLICY = 2, COPY_DEAL_CODE = 3 };
    // The bottom bar's buttons, and the statistics dialog while it is open.
    static constexpr int STATISTICS_TAG = 100;
    static constexpr int SHARE_TAG = 101;
    static constexpr int CLOSE_TAG = 102;
    static constexpr int STATISTICS_LAYER_TAG = 103;

    using Callback = std::function<void(SettingLayer*)>;

    static SettingLayer* create(const felt::Language& language, const Callback& callback);
    ~SettingLayer() override;

    bool init() override;
    // Closes an open statistics dialog (or lets it close its own question) and answers true; false
    // when none is open: the owner closes this dialog.
    bool closePopup() override;
    void onButtonClicked(const int& tag) override;

    virtual bool getDispTime() const { return dispTime; }
    virtual void setDispTime(bool value) { dispTime = value; }
    virtual bool getEnabledSound() const { return enabledSound; }
    virtual void setEnabledSound(bool value) { enabledSound = value; }
    virtual bool getEnabledCardFilp() const { return enabledCardFilp; }
    virtual void setEnabledCardFilp(bool value) { enabledCardFilp = value; }
    // Seconds of one card move.
    virtual float getMoveSpeed() const { return moveSpeed; }
    virtual void setMoveSpeed(float value) { moveSpeed = value; }

    // The controls' reactions: each writes its key at once.
    void onSwitchValueChanged(felt::Ref* sender, felt::ui::CheckBox::EventType type);
    void onSliderValueChanged(felt::Ref* sender, felt::ui::Slider::EventType type);

    // The code of the deal being played, shown under "Copy deal code" and copied by it; empty
    // when there is none (the row then copies nothing and says so).
    void setDealCode(const std::string& code);
    const std::string& getDealCode() const { return dealCode_; }
    // The row's reaction: the code to the clipboard, and a notice that says whether it went there.
    void copyDealCode();

    felt::ui::ListView* getList() const { return list_; }
    float getVolume() const { return volume; }

protected:
    SettingLayer() = default;

private:
    using PopupLayer::init;

    void addHeader(felt::ui::ListView* list, const std::string& text);
    void addCheckBox(felt::ui::ListView* list, const int& type, const bool& value, const std::string& text);
    void addSlider(felt::ui::ListView* list, const int& type, const float& minimum, const float& maximum,
                   const float& value, const std::string& text);
    void addDivider(felt::ui::ListView* list);
    void addListItem(felt::ui::ListView* list, const int& type, const std::string& text);
    felt::Label* createLabel(const std::string& text);
    felt::ui::CheckBox* createSwitch(const int& type);

    bool dispTime = false;
    bool enabledSound = false;
    bool enabledCardFilp = false;
    float moveSpeed = 0;
    felt::Language language = felt::Language::ENGLISH;
    Callback callback;
    float volume = 0;
    felt::ui::ListView* list_ = nullptr;  // child
    std::string dealCode_;
    felt::Label* dealCodeLabel_ = nullptr;  // child of the copy row
};
