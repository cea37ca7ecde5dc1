// An image that sprites draw from. Keeps its pixels in memory and uploads them to the graphics
// device when first drawn (and again after its pixels change or the device is replaced), so
// textures can be made and inspected without a window.
//
// A texture loaded from a file lets go of its pixels once the device holds them (the device's copy
// is the one drawn; two copies of every atlas and background would double the game's memory) and
// reads the file again when another device needs them. Once asked for through getImage() or
// editImage() they stay in memory, so the returned reference stays good. A texture given a pixel
// source (a font's glyph page, kept as coverage) does the same with the source.
//
// Sizes: a texture of scale s shows s pixels per point each way (art drawn at 2x or 3x); its content
// size is its pixel size divided by s, which is what sprites and atlas frames measure in. Textures
// made from pixels are of scale 1. A texture of scale above 1 is sampled smoothly (it is drawn at its
// own size or a little smaller or larger); one of scale 1 keeps the nearest pixel, exactly as drawn.
#pragma once

#include <cstdint>
#include <functional>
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
    // A texture loaded from an image file (PNG or JPEG; path as given), or nullptr (loadImageFile:
    // also for an image of more than kMaxImagePixels pixels).
    static Texture* createWithFile(const std::string& path);
    // An autoreleased stand-in for an image that could not be loaded, so what should show it is
    // still seen and still takes touches: a checkerboard with a light border, `width` x `height`
    // pixels, each side clamped to 1..kMaxPlaceholderSide.
    static Texture* createPlaceholder(int width, int height);
    static constexpr int kMaxPlaceholderSide = 2048;
    ~Texture() override;

    bool init(Image image);

    // An autoreleased texture of pixels read from the file at `path`; it may drop them after its
    // upload and read the file again when they are needed.
    static Texture* createWithFileImage(Image image, const std::string& path);
    // The same for pixels read from `file`, art of `scale` pixels per point standing for `path`.
    static Texture* createWithFileImage(Image image, const std::string& path, const std::string& file, float scale);
    // An autoreleased texture of `file` (art of `scale` pixels per point standing for `path`, as
    // above), `width` x `height` pixels as its header says, whose pixels are read when first needed
    // (its upload, getImage): the texture cache makes these once the file's decoding has started on
    // a worker (decodeAhead), whose image the read takes. Nullptr for an empty size, path or file.
    static Texture* createWithFileLater(int width, int height, const std::string& path, const std::string& file,
                                        float scale);

    int getPixelsWide() const { return image_.width; }
    int getPixelsHigh() const { return image_.height; }
    // Pixels per point.
    float getScale() const { return scale_; }
    // Points: the pixel size divided by the scale.
    Size getContentSize() const {
        return {static_cast<float>(image_.width) / scale_, static_cast<float>(image_.height) / scale_};
    }
    const Image& getImage() const {
        keepPixels();
        return image_;
    }

    // Replaces the pixels (same or another size); every sprite using this texture shows the new ones.
    void setImage(Image image);
    // The same with pixels just read from the texture's file (the cache's reload).
    void setImageFromFile(Image image);
    // The same with pixels read from `file` at `scale` pixels per point: the art of another scale
    // for the same points (the cache's change of scale). The path stays.
    void setImageFromFile(Image image, std::string file, float scale);
    // Tells the texture its pixels were changed in place through editImage().
    Image& editImage() {
        keepPixels();
        changed_ = true;
        return image_;
    }
    // The pixels are in memory (not only on the device).
    bool holdsPixels() const { return !pixelsDropped_; }

    // The file it was loaded from (empty when made from pixels); for art of a scale above 1, the
    // name of its 1x image, which stands for all its scales.
    const std::string& getPath() const { return path_; }
    void setPath(std::string path) {
        path_ = path;
        file_ = std::move(path);
    }
    // The file its pixels were read from: the path, or the file of another scale.
    const std::string& getFile() const { return file_; }

    // The device's handle for this texture, uploading first when needed; null when the device
    // cannot make it.
    RenderDevice::TextureHandle handleFor(RenderDevice& device);
    // Makes the device's texture now, its pixels to follow at the first draw: the texture cache's
    // textures take the device's memory while their files decode, not after. Nothing when the device
    // cannot.
    void prepareHandle(RenderDevice& device);
    // The pixels changed since the last upload (a glyph page that grew during this frame's draw).
    bool needsUpload() const { return changed_; }
    // Pixels that can be made again at the texture's size: the texture lets go of them once the
    // device holds them, as it does a file's, and asks `source` when they are needed.
    void setPixelSource(std::function<Image()> source);
    // What the source makes changed: the next upload (or a held image) takes it.
    void sourceChanged();
    // Gives the device's copy back (a texture that is about to be unused: an atlas whose frames were
    // forgotten, while its sprites change to another); a later draw uploads again, from the file
    // when the pixels were dropped.
    void releaseDeviceCopy() { dropHandle(); }

private:
    void dropHandle();
    // Reads the file again after the pixels were dropped (transparent pixels if it is gone).
    void restorePixels() const;
    // The pixels are back and will not be dropped again.
    void keepPixels() const {
        restorePixels();
        fileBacked_ = false;
    }

    mutable Image image_;
    std::string path_;
    std::string file_;
    std::function<Image()> source_;  // makes the pixels again, instead of reading file_
    float scale_ = 1;
    RenderDevice::TextureHandle handle_ = nullptr;
    std::uint64_t handleGeneration_ = 0;
    int handleWidth_ = 0, handleHeight_ = 0;
    bool handleSmooth_ = false;  // the device samples the handle smoothly
    bool changed_ = true;
    mutable bool fileBacked_ = false;     // image_ holds what file_ (or source_) holds and may be dropped
    mutable bool pixelsDropped_ = false;  // image_ keeps its size, the device the pixels
};

}  // namespace felt
