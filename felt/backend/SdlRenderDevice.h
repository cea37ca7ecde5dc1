// The render device on SDL_Renderer: textures are SDL textures, batches go out through
// SDL_RenderGeometry. Made for a window's renderer or for an off-screen software surface.
#pragma once

#include <memory>
#include <unordered_set>

#include "felt/render/RenderDevice.h"

namespace felt {

class SdlRenderDevice : public RenderDevice {
public:
    // For an existing SDL_Renderer (owned by the caller, which destroys it after the device).
    explicit SdlRenderDevice(void* sdlRenderer);
    // A software renderer drawing into an off-screen RGBA surface of the given size; nullptr when
    // SDL cannot make one.
    static std::unique_ptr<SdlRenderDevice> createOffscreen(int width, int height);
    ~SdlRenderDevice() override;

    TextureHandle createTexture(const Image& image) override;
    TextureHandle createTargetTexture(int width, int height) override;
    void updateTexture(TextureHandle texture, const Image& image) override;
    void destroyTexture(TextureHandle texture) override;
    void setTextureSmooth(TextureHandle texture, bool smooth) override;
    void setTarget(TextureHandle target) override;
    void clear(Color4B color) override;
    void drawTriangles(TextureHandle texture, BlendMode blend, const Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override;
    bool readPixels(Image& out) override;
    Size getOutputSize() const override;
    void present() override;

    void* getSdlRenderer() const { return renderer_; }

private:
    void* renderer_ = nullptr;  // SDL_Renderer
    void* surface_ = nullptr;   // SDL_Surface of an off-screen device (owned)
    bool ownsRenderer_ = false;
    std::unordered_set<void*> textures_;
};

}  // namespace felt
