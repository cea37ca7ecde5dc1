#include "felt/render/Texture.h"

#include "felt/backend/ImageFile.h"
#include "felt/scene/Node.h"

namespace felt {

Texture* Texture::createWithImage(Image image) {
    return createAutoreleased(new Texture, std::move(image));
}

Texture* Texture::createWithFile(const std::string& path) {
    std::optional<Image> image = loadImageFile(path);
    if (!image) return nullptr;
    Texture* texture = createWithImage(std::move(*image));
    if (texture) texture->setPath(path);
    return texture;
}

Texture::~Texture() {
    dropHandle();
}

bool Texture::init(Image image) {
    if (image.empty()) return false;
    image_ = std::move(image);
    changed_ = true;
    return true;
}

void Texture::setImage(Image image) {
    if (image.empty()) return;
    image_ = std::move(image);
    changed_ = true;
    Node::markSceneChanged();
}

RenderDevice::TextureHandle Texture::handleFor(RenderDevice& device) {
    if (handle_ && handleGeneration_ != device.getGeneration()) {
        // Made by another device: give it back to that one if it still lives.
        if (RenderDevice* owner = RenderDevice::fromGeneration(handleGeneration_))
            owner->destroyTexture(handle_);
        handle_ = nullptr;
    }
    if (handle_ && changed_ && (handleWidth_ != image_.width || handleHeight_ != image_.height)) {
        device.destroyTexture(handle_);
        handle_ = nullptr;
    }
    if (!handle_) {
        handle_ = device.createTexture(image_);
        handleGeneration_ = device.getGeneration();
        handleWidth_ = image_.width;
        handleHeight_ = image_.height;
        changed_ = false;
    } else if (changed_) {
        device.updateTexture(handle_, image_);
        changed_ = false;
    }
    return handle_;
}

void Texture::dropHandle() {
    if (!handle_) return;
    if (RenderDevice* owner = RenderDevice::fromGeneration(handleGeneration_)) owner->destroyTexture(handle_);
    handle_ = nullptr;
}

}  // namespace felt
