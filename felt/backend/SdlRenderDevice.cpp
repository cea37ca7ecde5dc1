#include "felt/backend/SdlRenderDevice.h"

#include <SDL.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "felt/backend/SdlSupport.h"
#include "felt/base/Log.h"
#include "felt/render/Image.h"

namespace felt {

// Batches go to SDL_RenderGeometry without a copy.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, x) == offsetof(SDL_Vertex, position));
static_assert(offsetof(Vertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {
SDL_Renderer* sdlRenderer(void* r) {
    return static_cast<SDL_Renderer*>(r);
}
SDL_Texture* sdlTexture(void* t) {
    return static_cast<SDL_Texture*>(t);
}
}  // namespace

SdlRenderDevice::SdlRenderDevice(void* renderer) : renderer_(renderer) {}

std::unique_ptr<SdlRenderDevice> SdlRenderDevice::createOffscreen(int width, int height) {
    if (width <= 0 || height <= 0 || !sdl::initCore()) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) return nullptr;
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        log::warning("felt", std::string("software renderer: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    auto device = std::make_unique<SdlRenderDevice>(renderer);
    device->surface_ = surface;
    device->ownsRenderer_ = true;
    return device;
}

SdlRenderDevice::~SdlRenderDevice() {
    for (void* t : textures_) SDL_DestroyTexture(sdlTexture(t));
    textures_.clear();
    if (ownsRenderer_) SDL_DestroyRenderer(sdlRenderer(renderer_));
    if (surface_) SDL_FreeSurface(static_cast<SDL_Surface*>(surface_));
}

RenderDevice::TextureHandle SdlRenderDevice::createTexture(const Image& image) {
    if (image.empty()) return nullptr;
    SDL_Texture* texture = SDL_CreateTexture(sdlRenderer(renderer_), SDL_PIXELFORMAT_ABGR8888,
                                             SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!texture) {
        log::warning("felt", std::string("texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    textures_.insert(texture);
    return texture;
}

RenderDevice::TextureHandle SdlRenderDevice::createTargetTexture(int width, int height) {
    SDL_Texture* texture = SDL_CreateTexture(sdlRenderer(renderer_), SDL_PIXELFORMAT_ABGR8888,
                                             SDL_TEXTUREACCESS_TARGET, width, height);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    textures_.insert(texture);
    SDL_Texture* previous = SDL_GetRenderTarget(sdlRenderer(renderer_));
    SDL_SetRenderTarget(sdlRenderer(renderer_), texture);
    SDL_SetRenderDrawColor(sdlRenderer(renderer_), 0, 0, 0, 0);
    SDL_RenderClear(sdlRenderer(renderer_));
    SDL_SetRenderTarget(sdlRenderer(renderer_), previous);
    return texture;
}

void SdlRenderDevice::updateTexture(TextureHandle texture, const Image& image) {
    if (texture && !image.empty())
        SDL_UpdateTexture(sdlTexture(texture), nullptr, image.pixels.data(), image.width * 4);
}

void SdlRenderDevice::destroyTexture(TextureHandle texture) {
    if (!texture || !textures_.erase(texture)) return;
    if (SDL_GetRenderTarget(sdlRenderer(renderer_)) == sdlTexture(texture))
        SDL_SetRenderTarget(sdlRenderer(renderer_), nullptr);
    SDL_DestroyTexture(sdlTexture(texture));
}

void SdlRenderDevice::setTextureSmooth(TextureHandle texture, bool smooth) {
    // The software renderer filters the quads it draws as rectangles (the renderer's triangle pairs).
    if (texture) SDL_SetTextureScaleMode(sdlTexture(texture), smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void SdlRenderDevice::setTarget(TextureHandle target) {
    SDL_SetRenderTarget(sdlRenderer(renderer_), sdlTexture(target));
}

void SdlRenderDevice::clear(Color4B color) {
    SDL_SetRenderDrawBlendMode(sdlRenderer(renderer_), SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdlRenderer(renderer_), color.r, color.g, color.b, color.a);
    SDL_RenderClear(sdlRenderer(renderer_));
}

void SdlRenderDevice::drawTriangles(TextureHandle texture, BlendMode blend, const Vertex* vertices,
                                    int vertexCount, const int* indices, int indexCount) {
    // Additive is SDL's own mode (colour += src * srcAlpha, alpha unchanged), which every SDL
    // renderer draws, the software one included; a composed custom mode would not draw there.
    const SDL_BlendMode mode = blend == BlendMode::ADDITIVE ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (texture)
        SDL_SetTextureBlendMode(sdlTexture(texture), mode);
    else
        SDL_SetRenderDrawBlendMode(sdlRenderer(renderer_), mode);
    SDL_RenderGeometry(sdlRenderer(renderer_), sdlTexture(texture),
                       reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount, indices, indexCount);
}

bool SdlRenderDevice::readPixels(Image& out) {
    int w = 0, h = 0;
    SDL_Texture* target = SDL_GetRenderTarget(sdlRenderer(renderer_));
    if (target) {
        SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
    } else if (SDL_GetRendererOutputSize(sdlRenderer(renderer_), &w, &h) != 0) {
        return false;
    }
    if (w <= 0 || h <= 0) return false;
    Image image(w, h);
    if (SDL_RenderReadPixels(sdlRenderer(renderer_), nullptr, SDL_PIXELFORMAT_ABGR8888, image.pixels.data(),
                             w * 4) != 0)
        return false;
    out = std::move(image);
    return true;
}

Size SdlRenderDevice::getOutputSize() const {
    int w = 0, h = 0;
    // While a target texture is drawn into, SDL answers the target's size: the output's is wanted
    // (the view's pixel scale is read from it during a render texture's drawing too).
    SDL_Renderer* renderer = sdlRenderer(renderer_);
    SDL_Window* window = SDL_GetRenderTarget(renderer) ? SDL_RenderGetWindow(renderer) : nullptr;
    if (surface_) {
        w = static_cast<SDL_Surface*>(surface_)->w;
        h = static_cast<SDL_Surface*>(surface_)->h;
    } else if (window) {
        SDL_GetWindowSizeInPixels(window, &w, &h);
    } else {
        SDL_GetRendererOutputSize(renderer, &w, &h);
    }
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlRenderDevice::present() {
    if (!surface_) SDL_RenderPresent(sdlRenderer(renderer_));
}

}  // namespace felt
