/*
 * Draws a flat colour and a centred picture behind a widget's children, and can confine the whole
 * subtree to its own rectangle. The setters store state and mark the scene changed; visit wraps
 * the inherited traversal in a clip, and draw turns the stored state into at most two quads,
 * colour first.
 */
#include "felt/ui/Layout.h"

#include "felt/render/Renderer.h"
#include "felt/render/TextureCache.h"
#include "felt/render/Transform2D.h"

namespace felt::ui {

Layout::Layout() = default;

Layout* Layout::create() {
    return createAutoreleased(new Layout);
}

bool Layout::init() {
    if (!Widget::init()) return false;
    setAnchorPoint({0, 0});
    return true;
}

bool Layout::setBackGroundImage(const std::string& file) {
    // The old image goes before the new one is loaded, so a failed load leaves both name and image
    // empty and the two stay in step.
    backgroundFile_.clear();
    backgroundImage_.reset();
    markSceneChanged();
    if (file.empty()) return true;
    Texture* texture = TextureCache::shared().addImage(file);
    if (!texture) return false;
    backgroundImage_ = texture;
    backgroundFile_ = file;
    return true;
}

Size Layout::getBackGroundImageSize() const {
    return backgroundImage_ ? backgroundImage_->getContentSize() : Size();
}

void Layout::setBackGroundColorType(BackGroundColorType type) {
    colorType_ = type;
    markSceneChanged();
}

void Layout::setBackGroundColor(const Color3B& color) {
    backgroundColor_ = color;
    markSceneChanged();
}

void Layout::setBackGroundColorOpacity(std::uint8_t opacity) {
    backgroundOpacity_ = opacity;
    markSceneChanged();
}

void Layout::setClippingEnabled(bool enabled) {
    clipping_ = enabled;
    markSceneChanged();
}

void Layout::visit(Renderer& renderer, const Transform2D& parentTransform, std::uint8_t parentOpacity) {
    // A hidden layout takes the plain path too, so a clip is pushed only where the matching
    // popClip follows.
    if (!clipping_ || !isVisible()) {
        Widget::visit(renderer, parentTransform, parentOpacity);
        return;
    }
    // `parentTransform` maps the parent's space to target pixels: the clip is this rectangle there.
    const Size& size = getContentSize();
    renderer.pushClip(
        transformRect(parentTransform * getNodeToParentTransform(), Rect(0, 0, size.width, size.height)));
    Widget::visit(renderer, parentTransform, parentOpacity);
    renderer.popClip();
}

void Layout::draw(Renderer& renderer, const Transform2D& transform, std::uint8_t displayedOpacity) {
    const Size size = getContentSize();
    if (colorType_ == BackGroundColorType::SOLID) {
        // With both opacities at 128 this gives 128 * 128 / 255 = 64; a product below 255 gives 0
        // and no quad.
        const auto alpha = static_cast<std::uint8_t>(unsigned(backgroundOpacity_) * displayedOpacity / 255);
        if (alpha > 0)
            renderer.drawQuad(nullptr, transform, Rect(0, 0, size.width, size.height), Rect(0, 0, 1, 1),
                              Color4B(backgroundColor_, alpha));
    }
    if (backgroundImage_ && displayedOpacity > 0) {
        const Size image = backgroundImage_->getContentSize();
        // A 100 x 60 image in a 300 x 200 layout starts at (100, 70); a larger image starts at a
        // negative corner and sticks out equally on both sides.
        const Rect rect((size.width - image.width) / 2, (size.height - image.height) / 2, image.width,
                        image.height);
        renderer.drawQuad(backgroundImage_.get(), transform, rect, Rect(0, 0, 1, 1),
                          Color4B(getColor(), displayedOpacity));
    }
}

}  // namespace felt::ui
