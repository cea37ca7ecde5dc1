// The photo card-back composer: a small panel at the bottom of the screen that shows the new card
// back (a colour, or the photo the host prepared) in a card frame, renders both into an off-screen
// texture, saves it as a PNG in the writable directory, records the file in the settings store,
// reports the result to its owner and closes itself 3.0 s later (or earlier on a tap on the panel).
//
// The save runs off the game thread; its result comes back through Director::perform. While a save
// is pending the composer keeps a reference to itself and to the node it was added to (its owner),
// so closing it early, or even replacing the owner's scene, is safe and the result is still
// recorded and reported.
#pragma once

#include <functional>

#include "felt/base/Ref.h"
#include "felt/core/Application.h"
#include "felt/event/EventListener.h"
#include "felt/scene/Layer.h"

namespace felt {
class Label;
class Sprite;
}  // namespace felt

// The saved files' names in the writable directory: one per kind, overwritten by each new back.
extern const char* const SAVE_COLOR_FILE_NAME;
extern const char* const SAVE_PHOTO_FILE_NAME;

class CreatePhotoCard : public felt::Layer {
public:
    static constexpr float kShowSeconds = 3.0f;

    // (saved, fromColor)
    using Callback = std::function<void(const bool&, const bool&)>;

    // nullptr when a photo back is asked for and "card_img_key" holds no path.
    static CreatePhotoCard* create(const bool& fromColor, const felt::Language& language,
                                   const Callback& callback);
    ~CreatePhotoCard() override;

    bool init() override;
    void onEnter() override;

    virtual felt::Sprite* getPhoto() const { return photo; }
    virtual void setPhoto(felt::Sprite* value);
    virtual felt::Sprite* getFrame() const { return frame; }
    virtual void setFrame(felt::Sprite* value);
    virtual felt::Label* getLabel() const { return label; }
    virtual void setLabel(felt::Label* value);

    // Renders the picture and the frame into a texture of `size` (truncated to pixels) and starts
    // saving it.
    void savePhotoCard(const felt::Vec2& size);

    // True from the start of a save until its result has been handled.
    bool isSavePending() const { return savePending_; }
    felt::Sprite* getPanel() const { return panel_; }

protected:
    CreatePhotoCard() = default;

private:
    using Layer::init;
    // On the game thread, with the saved file's path (empty when the write failed).
    void onSaved(const std::string& fullPath);

    felt::Language language = felt::Language::ENGLISH;
    Callback callback;
    bool fromColor = false;
    felt::Sprite* photo = nullptr;   // retained
    felt::Sprite* frame = nullptr;   // retained
    felt::Label* label = nullptr;    // retained
    felt::Sprite* panel_ = nullptr;  // child
    felt::RefPtr<felt::TouchListener> touchListener_;
    bool savePending_ = false;
    felt::RefPtr<felt::Node> owner_;  // while a save is pending: the callback may reach into it
};
