// A push button: a normal image, optional pressed and disabled images, and a title text.
//
// Size: the normal image's size, unless a size was set with setContentSize (image-less text
// buttons use that); with a set size the images are stretched to it. Pressed look: the pressed
// image when there is one, otherwise the normal look drawn scaled by (1 + zoom scale) around the
// centre (the node's own scale is left alone, so actions that scale the button still work).
// Disabled look: the disabled image when there is one, otherwise the normal one. Anchor: centre.
//
// Images are asset names or absolute paths ("" = none). Ownership: the images and the title are
// internal children (z-order below 0, drawn under children the caller adds).
#pragma once

#include <string>

#include "felt/ui/Widget.h"

namespace felt {
class Label;
class Sprite;
}  // namespace felt

namespace felt::ui {

class Button : public Widget {
public:
    static Button* create(const std::string& normalImage = "", const std::string& pressedImage = "",
                          const std::string& disabledImage = "");
    bool init() override;
    bool init(const std::string& normalImage, const std::string& pressedImage,
              const std::string& disabledImage);

    // Replaces the three images; "" removes one. A normal image that cannot be loaded shows the
    // placeholder texture (the button stays visible and can be pressed, at the placeholder's size
    // unless a size is set) but hasNormalImage() says false, so a caller can tell that the picture
    // is not the one it asked for; a pressed or disabled one that cannot be loaded counts as none.
    void loadTextures(const std::string& normalImage, const std::string& pressedImage,
                      const std::string& disabledImage);
    void loadTextureNormal(const std::string& file);
    void loadTexturePressed(const std::string& file);
    void loadTextureDisabled(const std::string& file);
    bool hasNormalImage() const;
    bool hasPressedImage() const;
    bool hasDisabledImage() const;

    // --- title ----------------------------------------------------------------------------------
    void setTitleText(const std::string& text);
    const std::string& getTitleText() const { return titleText_; }
    // A font file (asset name or path); "" is the system font of Label.
    void setTitleFontName(const std::string& fontFile);
    const std::string& getTitleFontName() const { return titleFont_; }
    // Points.
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return titleFontSize_; }
    void setTitleColor(const Color3B& color);
    const Color3B& getTitleColor() const { return titleColor_; }
    // The title's label, or nullptr while the title is empty.
    Label* getTitleLabel() const { return title_; }

    // --- press look -----------------------------------------------------------------------------
    // Extra scale while held down without a pressed image (0.4 draws it at 140 %).
    void setZoomScale(float zoom);
    float getZoomScale() const { return zoomScale_; }
    // The scale the button's face is drawn with now (1, or 1 + zoom while pressed).
    float getFaceScale() const;

    // Fixes the size (images are stretched to it); without a call the normal image decides.
    void setContentSize(const Size& size) override;
    // Back to the size of the normal image.
    void resetContentSizeToImage();

    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;

    // Which image is shown now, for tests and tools: 0 none, 1 normal, 2 pressed, 3 disabled.
    int getShownImage() const;

    bool takesKeyboardFocus() const override { return true; }
    // The button and its title (a caption wider than the button sticks out).
    Rect getFocusBounds() const override;

protected:
    Button();

private:
    enum class Look { NORMAL, PRESSED, DISABLED };

    Sprite* makeImage(const std::string& file, int z);
    void replaceImage(Sprite*& slot, const std::string& file, int z);
    void applyLook(Look look);
    void layoutFace();
    void rebuildTitle();

    Node* face_ = nullptr;       // child; holds the images and the title, scaled for the zoom
    Sprite* normal_ = nullptr;   // children of face_
    bool normalLoaded_ = false;  // normal_ shows its file, not the placeholder
    Sprite* pressed_ = nullptr;
    Sprite* disabled_ = nullptr;
    Label* title_ = nullptr;
    Look look_ = Look::NORMAL;
    bool fixedSize_ = false;
    float zoomScale_ = 0.1f;
    std::string titleText_;
    std::string titleFont_;
    float titleFontSize_ = 14;
    Color3B titleColor_ = Color3B::white();
};

}  // namespace felt::ui
