/*
 * Moves a texture's pixels between memory, the device and whatever can make them again. The create
 * functions record the size, scale and origin; handleFor then brings the device's copy up to date
 * and, for file or source backed textures, empties the pixel buffer but keeps the size. Three
 * flags steer this: changed_ asks for an upload, fileBacked_ permits dropping, and pixelsDropped_
 * makes restorePixels fetch the pixels before the next use. A handle is valid only together with
 * the device generation stored beside it.
 */
#include "felt/render/Texture.h"

#include <algorithm>

#include "felt/backend/ImageFile.h"
#include "felt/render/Redraw.h"

namespace felt {

Texture* Texture::createWithImage(Image image) {
    return createAutoreleased(new Texture, std::move(image));
}

Texture* Texture::createWithFile(const std::string& path) {
    std::optional<Image> image = loadImageFile(path);
    if (!image) return nullptr;
    return createWithFileImage(std::move(*image), path);
}

Texture* Texture::createPlaceholder(int width, int height) {
    const int w = std::clamp(width, 1, kMaxPlaceholderSide), h = std::clamp(height, 1, kMaxPlaceholderSide);
    // Magenta on dark grey: no game image looks like it, so a missing one is plain to see.
    constexpr int kSquare = 8;  // pixels
    constexpr Color4B kInk{255, 0, 255, 255}, kGround{64, 64, 64, 255}, kBorder{230, 230, 230, 255};
    Image image(w, h, kGround);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The border is tested first, so a side of 4 pixels or fewer is all border. Inside it,
            // pixel (8, 8) gives 1 + 1 = 2, even, and takes ink; (8, 2) gives 1 + 0 and stays
            // ground.
            const bool border = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            if (border)
                image.setPixel(x, y, kBorder);
            else if ((x / kSquare + y / kSquare) % 2 == 0)
                image.setPixel(x, y, kInk);
        }
    return createWithImage(std::move(image));
}

Texture* Texture::createWithFileImage(Image image, const std::string& path) {
    Texture* texture = createWithImage(std::move(image));
    if (!texture) return nullptr;
    texture->setPath(path);
    texture->fileBacked_ = !path.empty();
    return texture;
}

Texture* Texture::createWithFileImage(Image image, const std::string& path, const std::string& file,
                                      float scale) {
    // Written as a negation so that NaN is refused along with zero and negative scales;
    // getContentSize divides by this value.
    if (!(scale > 0)) return nullptr;
    Texture* texture = createWithFileImage(std::move(image), path);
    if (!texture) return nullptr;
    // Must follow the call above, whose setPath sets file_ to the path as well.
    texture->file_ = file;
    texture->scale_ = scale;
    texture->fileBacked_ = !file.empty();
    return texture;
}

Texture* Texture::createWithFileLater(int width, int height, const std::string& path, const std::string& file,
                                      float scale) {
    if (width <= 0 || height <= 0 || path.empty() || file.empty() || !(scale > 0)) return nullptr;
    auto* texture = new Texture;
    texture->image_.width = width;
    texture->image_.height = height;
    texture->path_ = path;
    texture->file_ = file;
    texture->scale_ = scale;
    texture->fileBacked_ = true;
    // Marks the pixels as absent though the size is known, so the first upload or getImage goes
    // through restorePixels.
    texture->pixelsDropped_ = true;
    texture->autorelease();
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
    // Without this, the next restorePixels would replace the new image with the file's or
    // source's.
    pixelsDropped_ = false;
    fileBacked_ = false;
    changed_ = true;
    Redraw::request();
}

void Texture::setImageFromFile(Image image) {
    if (image.empty()) return;
    setImage(std::move(image));
    // setImage has just cleared the flag, so it is set again afterwards.
    fileBacked_ = !file_.empty();
}

void Texture::setImageFromFile(Image image, std::string file, float scale) {
    if (image.empty() || !(scale > 0)) return;
    file_ = std::move(file);
    scale_ = scale;
    setImageFromFile(std::move(image));
}

void Texture::setPixelSource(std::function<Image()> source) {
    source_ = std::move(source);
    fileBacked_ = source_ != nullptr;
}

void Texture::sourceChanged() {
    if (!source_) return;
    if (!pixelsDropped_) {
        if (fileBacked_) {
            // Made again once, at the upload, however many changes come before it.
            image_.pixels = Image::Pixels();
            pixelsDropped_ = true;
        } else {
            image_ = source_();  // held for a reader
        }
    }
    changed_ = true;
}

void Texture::restorePixels() const {
    if (!pixelsDropped_) return;
    // Cleared whatever the outcome: a failed read leaves a blank image and is not tried again
    // until the pixels are next dropped.
    pixelsDropped_ = false;
    std::optional<Image> image = source_ ? std::optional<Image>(source_()) : loadImageFile(file_);
    // Only an image of the recorded size is accepted, since the content size and the device's
    // texture were already made from it.
    if (image && image->width == image_.width && image->height == image_.height)
        image_ = std::move(*image);
    else
        image_ = Image(image_.width, image_.height);
}

RenderDevice::TextureHandle Texture::handleFor(RenderDevice& device) {
    if (handle_ && handleGeneration_ != device.getGeneration()) {
        // Made by another device: give it back to that one if it still lives.
        if (RenderDevice* owner = RenderDevice::fromGeneration(handleGeneration_))
            owner->destroyTexture(handle_);
        handle_ = nullptr;
    }
    // An update keeps the texture's size, so a 256 x 256 handle is given back and made anew when
    // the image becomes 512 x 512.
    if (handle_ && changed_ && (handleWidth_ != image_.width || handleHeight_ != image_.height)) {
        device.destroyTexture(handle_);
        handle_ = nullptr;
    }
    if (!handle_) {
        restorePixels();
        handle_ = device.createTexture(image_);
        handleGeneration_ = device.getGeneration();
        handleWidth_ = image_.width;
        handleHeight_ = image_.height;
        changed_ = false;
        handleSmooth_ = false;  // a new device texture samples the nearest pixel
    } else if (changed_) {
        restorePixels();
        device.updateTexture(handle_, image_);
        changed_ = false;
    }
    if (const bool smooth = scale_ != 1; handle_ && handleSmooth_ != smooth) {
        device.setTextureSmooth(handle_, smooth);
        handleSmooth_ = smooth;
    }
    // If the device made no handle, the pixels stay for the next attempt.
    if (handle_ && fileBacked_ && !pixelsDropped_) {
        // The device has them now; the file has them too.
        image_.pixels = Image::Pixels();
        pixelsDropped_ = true;
    }
    return handle_;
}

void Texture::prepareHandle(RenderDevice& device) {
    if (handle_ || image_.empty()) return;
    handle_ = device.createEmptyTexture(image_.width, image_.height);
    if (!handle_) return;
    handleGeneration_ = device.getGeneration();
    handleWidth_ = image_.width;
    handleHeight_ = image_.height;
    handleSmooth_ = false;
    // The new device texture has no pixels yet; this sends handleFor into its update branch to
    // fill it.
    changed_ = true;
}

void Texture::dropHandle() {
    if (!handle_) return;
    if (RenderDevice* owner = RenderDevice::fromGeneration(handleGeneration_)) owner->destroyTexture(handle_);
    handle_ = nullptr;
}

}  // namespace felt
