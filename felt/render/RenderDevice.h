// What the renderer needs of a graphics backend: textures, render targets and batched triangles.
// The SDL backend (felt/backend/SdlRenderDevice) implements it; nothing here names SDL.
//
// Ownership: the device owns every texture it creates; a handle is valid until destroyTexture or the
// device's destruction. Textures remember the device generation they uploaded to and upload again
// when a newer device draws them (a view re-created).
#pragma once

#include <cstdint>

#include "felt/base/Geometry.h"

namespace felt {

struct Image;

// One vertex of a batch: position in target pixels (origin top left), colour, texture coordinates
// 0..1. The layout matches what the SDL backend hands to the GPU unchanged.
struct Vertex {
    float x, y;
    std::uint8_t r, g, b, a;
    float u, v;
};

enum class BlendMode { ALPHA, ADDITIVE };

class RenderDevice {
public:
    using TextureHandle = void*;

    RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;
    virtual ~RenderDevice();

    // A static texture holding `image`, or null when the device cannot make one.
    virtual TextureHandle createTexture(const Image& image) = 0;
    // A static texture of width x height whose pixels come later (updateTexture), or null when the
    // device makes its textures from pixels only: its memory is made now rather than at the upload.
    virtual TextureHandle createEmptyTexture(int, int) { return nullptr; }
    // A texture that can be drawn into (setTarget), cleared to transparent.
    virtual TextureHandle createTargetTexture(int width, int height) = 0;
    // Replaces the whole content of a static texture; `image` has the texture's size.
    virtual void updateTexture(TextureHandle texture, const Image& image) = 0;
    virtual void destroyTexture(TextureHandle texture) = 0;
    // Samples the texture smoothly (bilinear) when it is drawn larger or smaller than its pixels, or
    // takes the nearest pixel (the default of a new texture). A device that cannot ignores it.
    virtual void setTextureSmooth(TextureHandle, bool) {}

    // Draws into `target` from now on, or into the output when null.
    virtual void setTarget(TextureHandle target) = 0;
    virtual void clear(Color4B color) = 0;
    // Triangles of `vertices` by `indices`; a null texture draws the vertex colours alone.
    virtual void drawTriangles(TextureHandle texture, BlendMode blend, const Vertex* vertices,
                               int vertexCount, const int* indices, int indexCount) = 0;
    // The pixels of the current target (the output or a target texture).
    virtual bool readPixels(Image& out) = 0;
    // Pixels of the output (window or off-screen surface).
    virtual Size getOutputSize() const = 0;
    virtual void present() = 0;

    // Changes whenever a device is created, so a texture can tell a new device from an old one
    // that happened to live at the same address.
    std::uint64_t getGeneration() const { return generation_; }

    // The device of the running view, or null without a view.
    static RenderDevice* current();
    static void setCurrent(RenderDevice* device);
    // The live device of that generation, or null when it is gone.
    static RenderDevice* fromGeneration(std::uint64_t generation);

private:
    std::uint64_t generation_;
};

}  // namespace felt
