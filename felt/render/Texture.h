// An image that sprites draw from. Keeps its pixels in memory and uploads them to the graphics
// device when first drawn (and again after its pixels change or the device is replaced), so
// textures can be made and inspected without a window.
#pragma once

#include <cstdint>
#include <string>

#include "felt/base/Geometry.h"
#include "felt/base/Ref.h"
#include "felt/render/Image.h"
#include "felt/render/RenderDevice.h"

namespace felt {

class Texture : public Ref {
public:
    // An autoreleased texture of `image` (nullptr for an empty image).
    static Texture* createWithImage(Image image);
    // A texture loaded from an image file (PNG or JPEG; path as given), or nullptr.
    static Texture* createWithFile(const std::string& path);
    ~Texture() override;

    bool init(Image image);

    int getPixelsWide() const { return image_.width; }
    int getPixelsHigh() const { return image_.height; }
    // One pixel is one point of the design resolution.
    Size getContentSize() const {
        return {static_cast<float>(image_.width), static_cast<float>(image_.height)};
    }
    const Image& getImage() const { return image_; }

    // Replaces the pixels (same or another size); every sprite using this texture shows the new ones.
    void setImage(Image image);
    // Tells the texture its pixels were changed in place through editImage().
    Image& editImage() {
        changed_ = true;
        return image_;
    }

    // The file it was loaded from (empty when made from pixels).
    const std::string& getPath() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }

    // The device's handle for this texture, uploading first when needed; null when the device
    // cannot make it.
    RenderDevice::TextureHandle handleFor(RenderDevice& device);
    // The pixels changed since the last upload (a glyph page that grew during this frame's draw).
    bool needsUpload() const { return changed_; }

private:
    void dropHandle();

    Image image_;
    std::string path_;
    RenderDevice::TextureHandle handle_ = nullptr;
    std::uint64_t handleGeneration_ = 0;
    int handleWidth_ = 0, handleHeight_ = 0;
    bool changed_ = true;
};

}  // namespace felt
