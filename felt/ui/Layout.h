// A container widget: a rectangle of its content size that holds children, with an optional
// background colour (drawn first) and background image (centred, at its own size, drawn over the
// colour and under the children). It takes touches only when touch is enabled (off by default);
// then it behaves as a Widget (press, touch callbacks, click). Anchor: lower left (0, 0).
#pragma once

#include <string>

#include "felt/render/Texture.h"
#include "felt/ui/Widget.h"

namespace felt::ui {

class Layout : public Widget {
public:
    enum class BackGroundColorType { NONE, SOLID };

    static Layout* create();
    bool init() override;

    // An image file (asset name or path); "" removes it. False when the file cannot be loaded
    // (the layout then has no image).
    bool setBackGroundImage(const std::string& file);
    const std::string& getBackGroundImageFile() const { return backgroundFile_; }
    // The image's size, or (0, 0) without one.
    Size getBackGroundImageSize() const;

    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return colorType_; }
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return backgroundColor_; }
    // The colour's own opacity (255 by default), multiplied with the displayed opacity.
    void setBackGroundColorOpacity(std::uint8_t opacity);
    std::uint8_t getBackGroundColorOpacity() const { return backgroundOpacity_; }

    // Children are drawn and touched only inside the rectangle when on.
    void setClippingEnabled(bool enabled);
    bool isClippingEnabled() const { return clipping_; }
    bool isClippingChildren() const override { return clipping_; }

    void visit(Renderer& renderer, const Transform2D& parentTransform, std::uint8_t parentOpacity) override;
    void draw(Renderer& renderer, const Transform2D& transform, std::uint8_t displayedOpacity) override;

protected:
    Layout();

private:
    RefPtr<Texture> backgroundImage_;
    std::string backgroundFile_;
    BackGroundColorType colorType_ = BackGroundColorType::NONE;
    Color3B backgroundColor_ = Color3B::white();
    std::uint8_t backgroundOpacity_ = 255;
    bool clipping_ = false;
};

}  // namespace felt::ui
