#include "felt/backend/SdlRenderDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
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
// The rectangles to show are kept as four ints each.
static_assert(sizeof(SDL_Rect) == 4 * sizeof(int));

namespace {

SDL_Renderer* sdlRenderer(void* r) {
    return static_cast<SDL_Renderer*>(r);
}
SDL_Texture* sdlTexture(void* t) {
    return static_cast<SDL_Texture*>(t);
}

// The renderer draws quads as two triangles of six indices; a call of such units is compared and
// redrawn unit by unit (SDL's software renderer pairs the two triangles of a unit into one blit, so
// a unit is the smallest part that draws the same alone as among the others).
constexpr int kUnit = 6;
// A present that would draw more than this share of the output draws it whole.
constexpr std::int64_t kMostDirtyPercent = 50;
// ... or would draw more pixels than this share (the changed part, and the draws over it whole).
constexpr std::int64_t kMostDrawnPercent = 100;
// ... or would need a scratch texture larger than this share of it (memory that stays).
constexpr std::int64_t kMostScratchPercent = 35;
// Changed parts are kept apart in at most this many rectangles (each is copied out on its own).
constexpr std::size_t kMostRects = 8;
// Rectangles closer than this are drawn as one.
constexpr int kMergeGap = 16;

bool opaquePixels(const Image& image) {
    const std::uint8_t* p = image.pixels.data();
    const std::size_t n = image.pixels.size();
    for (std::size_t i = 3; i < n; i += 4)
        if (p[i] != 255) return false;
    return n > 0;
}

bool sameVertex(const Vertex& a, const Vertex& b) {
    return std::memcmp(&a, &b, sizeof(Vertex)) == 0;
}

// The window's exposures and resizes: the next present draws the whole output.
int watchWindow(void* device, SDL_Event* event) {
    if (event->type != SDL_WINDOWEVENT) return 0;
    auto* self = static_cast<SdlRenderDevice*>(device);
    SDL_Window* window = SDL_RenderGetWindow(sdlRenderer(self->getSdlRenderer()));
    if (!window || event->window.windowID != SDL_GetWindowID(window)) return 0;
    switch (event->window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            self->invalidate();
            break;
        default:
            break;
    }
    return 0;
}

}  // namespace

SdlRenderDevice::SdlRenderDevice(void* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(sdlRenderer(renderer_), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
        SDL_RenderGetWindow(sdlRenderer(renderer_)))
        setPartialRedraws(true);
}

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
    setPartialRedraws(false);
    dropOldPixels();
    for (auto& [t, info] : textures_) SDL_DestroyTexture(sdlTexture(t));
    textures_.clear();
    if (ownsRenderer_) SDL_DestroyRenderer(sdlRenderer(renderer_));
    if (surface_) SDL_FreeSurface(static_cast<SDL_Surface*>(surface_));
}

void SdlRenderDevice::setPartialRedraws(bool on) {
    SDL_RendererInfo info{};
    on =
        on && SDL_GetRendererInfo(sdlRenderer(renderer_), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    if (keeping_) stopKeeping();
    SDL_Window* window = SDL_RenderGetWindow(sdlRenderer(renderer_));
    if (window && on != partial_) {
        if (on)
            SDL_AddEventWatch(watchWindow, this);
        else
            SDL_DelEventWatch(watchWindow, this);
    }
    partial_ = on;
    wholeNext_ = true;
    dropCaches();
}

void SdlRenderDevice::releasePartTextures() {
    if (cache_) SDL_DestroyTexture(sdlTexture(cache_));
    if (scratch_) SDL_DestroyTexture(sdlTexture(scratch_));
    cache_ = scratch_ = nullptr;
    scratchWidth_ = scratchHeight_ = 0;
    cacheValid_ = false;
    cachedCalls_ = 0;
    cached_.reset();
}

void SdlRenderDevice::dropCaches() {
    releasePartTextures();
    cacheWidth_ = cacheHeight_ = 0;
    shown_.reset();
}

RenderDevice::TextureHandle SdlRenderDevice::createTexture(const Image& image) {
    void* texture = createEmptyTexture(image.width, image.height);
    if (!texture) return nullptr;
    SDL_UpdateTexture(sdlTexture(texture), nullptr, image.pixels.data(), image.width * 4);
    textures_[texture].opaque = opaquePixels(image);
    return texture;
}

RenderDevice::TextureHandle SdlRenderDevice::createEmptyTexture(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Texture* texture = SDL_CreateTexture(sdlRenderer(renderer_), SDL_PIXELFORMAT_ABGR8888,
                                             SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) {
        log::warning("felt", std::string("texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    textures_[texture] = {nextSerial_++, 0, false};
    return texture;
}

RenderDevice::TextureHandle SdlRenderDevice::createTargetTexture(int width, int height) {
    SDL_Texture* texture = SDL_CreateTexture(sdlRenderer(renderer_), SDL_PIXELFORMAT_ABGR8888,
                                             SDL_TEXTUREACCESS_TARGET, width, height);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    textures_[texture] = {nextSerial_++, 0, false};
    SDL_Texture* previous = SDL_GetRenderTarget(sdlRenderer(renderer_));
    SDL_SetRenderTarget(sdlRenderer(renderer_), texture);
    SDL_SetRenderDrawColor(sdlRenderer(renderer_), 0, 0, 0, 0);
    SDL_RenderClear(sdlRenderer(renderer_));
    SDL_SetRenderTarget(sdlRenderer(renderer_), previous);
    return texture;
}

bool SdlRenderDevice::keeps(void* texture) const {
    return std::any_of(frame_.calls.begin(), frame_.calls.end(),
                       [texture](const Call& c) { return c.texture == texture; });
}

void SdlRenderDevice::updateTexture(TextureHandle texture, const Image& image) {
    if (!texture || image.empty()) return;
    // Draws kept for later must show the pixels they were asked with (a label rasterising a new
    // glyph into the page that a label before it drew from): they draw from a copy of the old ones.
    if (keeping_ && keeps(texture)) keepOldPixels(texture);
    SDL_UpdateTexture(sdlTexture(texture), nullptr, image.pixels.data(), image.width * 4);
    if (auto it = textures_.find(texture); it != textures_.end()) {
        ++it->second.version;
        it->second.opaque = opaquePixels(image);
    }
}

void SdlRenderDevice::keepOldPixels(void* texture) {
    SDL_Renderer* r = sdlRenderer(renderer_);
    int w = 0, h = 0;
    SDL_QueryTexture(sdlTexture(texture), nullptr, nullptr, &w, &h);
    SDL_Texture* copy = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy) {
        stopKeeping();
        return;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    SDL_SetRenderTarget(r, copy);
    SDL_SetTextureBlendMode(sdlTexture(texture), SDL_BLENDMODE_NONE);
    // Drawn as a white quad, not copied: the software renderer keeps the colour of a texture's last
    // triangles on it, and a plain copy would be tinted by them.
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const SDL_Vertex corners[4] = {{{0, fh}, {255, 255, 255, 255}, {0, 1}},
                                   {{fw, fh}, {255, 255, 255, 255}, {1, 1}},
                                   {{fw, 0}, {255, 255, 255, 255}, {1, 0}},
                                   {{0, 0}, {255, 255, 255, 255}, {0, 0}}};
    const int quad[6] = {0, 1, 3, 1, 2, 3};
    SDL_RenderGeometry(r, sdlTexture(texture), corners, 4, quad, 6);
    SDL_SetRenderTarget(r, previous);
    textures_[copy] = textures_[texture];
    oldPixels_.push_back(copy);
    for (Call& c : frame_.calls)
        if (c.texture == texture) c.texture = copy;
}

void SdlRenderDevice::dropOldPixels() {
    for (void* copy : oldPixels_) {
        textures_.erase(copy);
        SDL_DestroyTexture(sdlTexture(copy));
    }
    oldPixels_.clear();
}

void SdlRenderDevice::destroyTexture(TextureHandle texture) {
    if (!texture || !textures_.count(texture)) return;
    if (keeping_ && keeps(texture)) stopKeeping();
    textures_.erase(texture);
    if (target_ == texture) target_ = nullptr;
    if (SDL_GetRenderTarget(sdlRenderer(renderer_)) == sdlTexture(texture))
        SDL_SetRenderTarget(sdlRenderer(renderer_), nullptr);
    SDL_DestroyTexture(sdlTexture(texture));
}

void SdlRenderDevice::setTextureSmooth(TextureHandle texture, bool smooth) {
    // The software renderer filters the quads it draws as rectangles (the renderer's triangle pairs).
    if (texture) SDL_SetTextureScaleMode(sdlTexture(texture), smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void SdlRenderDevice::setTarget(TextureHandle target) {
    // A texture drawn into in the middle of a kept frame may be drawn with later in it.
    if (keeping_ && target) stopKeeping();
    if (target)
        if (auto it = textures_.find(target); it != textures_.end()) ++it->second.version;
    target_ = target;
    SDL_SetRenderTarget(sdlRenderer(renderer_), sdlTexture(target));
}

void SdlRenderDevice::clear(Color4B color) {
    if (partial_ && !target_) {
        // A frame of the output starts (again): what it draws is kept until present().
        keeping_ = true;
        frame_.reset();
        frame_.clearColor = color;
        return;
    }
    if (target_)
        if (auto it = textures_.find(target_); it != textures_.end()) ++it->second.version;
    SDL_SetRenderDrawBlendMode(sdlRenderer(renderer_), SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdlRenderer(renderer_), color.r, color.g, color.b, color.a);
    SDL_RenderClear(sdlRenderer(renderer_));
}

int SdlRenderDevice::sdlBlendFor(void* texture, BlendMode blend, const Vertex* vertices,
                                 int vertexCount) const {
    // Additive is SDL's own mode (colour += src * srcAlpha, alpha unchanged), which every SDL
    // renderer draws, the software one included; a composed custom mode would not draw there.
    if (blend == BlendMode::ADDITIVE) return SDL_BLENDMODE_ADD;
    if (!texture) return SDL_BLENDMODE_BLEND;
    auto it = textures_.find(texture);
    if (it == textures_.end() || !it->second.opaque) return SDL_BLENDMODE_BLEND;
    for (int i = 0; i < vertexCount; ++i)
        if ((vertices[i].r & vertices[i].g & vertices[i].b & vertices[i].a) != 255)
            return SDL_BLENDMODE_BLEND;
    return SDL_BLENDMODE_NONE;
}

void SdlRenderDevice::draw(void* texture, BlendMode blend, const Vertex* vertices, int vertexCount,
                           const int* indices, int indexCount) {
    const auto mode = static_cast<SDL_BlendMode>(sdlBlendFor(texture, blend, vertices, vertexCount));
    if (texture)
        SDL_SetTextureBlendMode(sdlTexture(texture), mode);
    else
        SDL_SetRenderDrawBlendMode(sdlRenderer(renderer_), mode);
    SDL_RenderGeometry(sdlRenderer(renderer_), sdlTexture(texture),
                       reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount, indices, indexCount);
}

void SdlRenderDevice::drawTriangles(TextureHandle texture, BlendMode blend, const Vertex* vertices,
                                    int vertexCount, const int* indices, int indexCount) {
    if (vertexCount <= 0 || indexCount <= 0) return;
    if (target_)
        if (auto it = textures_.find(target_); it != textures_.end()) ++it->second.version;
    if (!keeping_ || target_) {
        draw(texture, blend, vertices, vertexCount, indices, indexCount);
        return;
    }
    Call call;
    call.texture = texture;
    if (auto it = textures_.find(texture); it != textures_.end()) {
        call.serial = it->second.serial;
        call.version = it->second.version;
    }
    call.blend = blend;
    call.firstVertex = frame_.vertices.size();
    call.vertexCount = static_cast<std::size_t>(vertexCount);
    call.firstIndex = frame_.indices.size();
    call.indexCount = static_cast<std::size_t>(indexCount);
    frame_.vertices.insert(frame_.vertices.end(), vertices, vertices + vertexCount);
    frame_.indices.insert(frame_.indices.end(), indices, indices + indexCount);
    frame_.calls.push_back(call);
}

void SdlRenderDevice::replay(const Frame& frame, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < frame.calls.size(); ++i) {
        const Call& c = frame.calls[i];
        draw(c.texture, c.blend, frame.vertices.data() + c.firstVertex, static_cast<int>(c.vertexCount),
             frame.indices.data() + c.firstIndex, static_cast<int>(c.indexCount));
    }
}

void SdlRenderDevice::stopKeeping() {
    keeping_ = false;
    SDL_Texture* previous = SDL_GetRenderTarget(sdlRenderer(renderer_));
    SDL_SetRenderTarget(sdlRenderer(renderer_), nullptr);
    const Color4B c = frame_.clearColor;
    SDL_SetRenderDrawBlendMode(sdlRenderer(renderer_), SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdlRenderer(renderer_), c.r, c.g, c.b, c.a);
    SDL_RenderClear(sdlRenderer(renderer_));
    replay(frame_, 0, frame_.calls.size());
    SDL_SetRenderTarget(sdlRenderer(renderer_), previous);
    frame_.reset();
    dropOldPixels();
    // The output no longer holds a frame whose draws are known.
    wholeNext_ = true;
    shown_.reset();
}

bool SdlRenderDevice::readPixels(Image& out) {
    if (keeping_ && !target_) stopKeeping();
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

void SdlRenderDevice::drawKeptFrame() {
    if (!keeping_) return;
    keeping_ = false;
    drawKept();
}

void SdlRenderDevice::present() {
    if (keeping_) {
        drawKeptFrame();
    } else if (toShow_ == Show::WHOLE) {  // drawn as it was asked
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdlRenderer(renderer_), &w, &h);
        lastDrawnArea_ = std::int64_t(w) * h;
    }
    const Show show = toShow_;
    toShow_ = Show::WHOLE;
    if (surface_) return;  // off-screen: the surface is the output
    SDL_Renderer* r = sdlRenderer(renderer_);
    if (show == Show::WHOLE) {
        SDL_RenderPresent(r);
    } else if (show == Show::PART) {
        SDL_RenderFlush(r);
        if (SDL_Window* window = SDL_RenderGetWindow(r))
            SDL_UpdateWindowSurfaceRects(window, reinterpret_cast<const SDL_Rect*>(shownRects_.data()),
                                         static_cast<int>(shownRects_.size() / 4));
    }
}

void SdlRenderDevice::drawKept() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdlRenderer(renderer_), &w, &h);
    SDL_Window* window = SDL_RenderGetWindow(sdlRenderer(renderer_));
    const std::uint32_t format =
        window ? SDL_GetWindowPixelFormat(window) : static_cast<SDL_Surface*>(surface_)->format->format;
    if (w != cacheWidth_ || h != cacheHeight_ || format != outputFormat_) {
        dropCaches();
        outputFormat_ = format;
        cacheWidth_ = w;
        cacheHeight_ = h;
        wholeNext_ = true;
    }
    const Color4B a = frame_.clearColor, b = shown_.clearColor;
    const bool sameClear = a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    if (!wholeNext_ && sameClear && drawPart(w, h)) {
        std::swap(shown_, frame_);
        frame_.reset();
        dropOldPixels();
        return;
    }
    // A whole redraw lets go of the partial ones' textures: what changed this much (a new table, a
    // dialog) is often followed by more loading, and a later partial redraw makes them again.
    releasePartTextures();
    SDL_SetRenderTarget(sdlRenderer(renderer_), nullptr);
    SDL_SetRenderDrawBlendMode(sdlRenderer(renderer_), SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdlRenderer(renderer_), a.r, a.g, a.b, a.a);
    SDL_RenderClear(sdlRenderer(renderer_));
    replay(frame_, 0, frame_.calls.size());
    toShow_ = Show::WHOLE;
    lastDrawnArea_ = std::int64_t(w) * h;
    wholeNext_ = false;
    std::swap(shown_, frame_);
    frame_.reset();
    dropOldPixels();
}

namespace {

struct Box {
    int x0, y0, x1, y1;
};

// Output pixels the cache of the draws under a changed part takes in around it, at least.
constexpr int kCacheMargin = 64;

Box unionOf(const Box& a, const Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

std::int64_t areaOf(const Box& b) {
    return b.x1 > b.x0 && b.y1 > b.y0 ? std::int64_t(b.x1 - b.x0) * (b.y1 - b.y0) : 0;
}

bool near(const Box& a, const Box& b) {
    return a.x0 <= b.x1 + kMergeGap && b.x0 <= a.x1 + kMergeGap && a.y0 <= b.y1 + kMergeGap &&
           b.y0 <= a.y1 + kMergeGap;
}

bool intersects(const Box& a, const Box& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The pixels the triangles of indices [first, first + count) can touch, with a pixel to spare for
// the rounding of the software renderer's blits.
Box boxOf(const std::vector<Vertex>& vertices, std::size_t firstVertex, const int* indices, std::size_t count,
          std::size_t vertexCount) {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (std::size_t i = 0; i < count; ++i) {
        const int index = indices[i];
        if (index < 0 || static_cast<std::size_t>(index) >= vertexCount) continue;
        const Vertex& v = vertices[firstVertex + static_cast<std::size_t>(index)];
        x0 = std::min(x0, v.x);
        y0 = std::min(y0, v.y);
        x1 = std::max(x1, v.x);
        y1 = std::max(y1, v.y);
    }
    if (!(x0 <= x1) || !(y0 <= y1)) return {0, 0, 0, 0};
    const auto clampInt = [](float f) { return static_cast<int>(std::clamp(f, -1e6f, 1e6f)); };
    return {clampInt(std::floor(x0)) - 1, clampInt(std::floor(y0)) - 1, clampInt(std::ceil(x1)) + 1,
            clampInt(std::ceil(y1)) + 1};
}

// Merges rectangles that overlap or nearly touch, then the pairs that grow least, down to `most`.
void mergeBoxes(std::vector<Box>& boxes, std::size_t most) {
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                if (near(boxes[i], boxes[j])) {
                    boxes[i] = unionOf(boxes[i], boxes[j]);
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    --j;
                }
    }
    while (boxes.size() > most) {
        std::size_t bi = 0, bj = 1;
        std::int64_t best = -1;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const std::int64_t growth =
                    areaOf(unionOf(boxes[i], boxes[j])) - areaOf(boxes[i]) - areaOf(boxes[j]);
                if (best < 0 || growth < best) {
                    best = growth;
                    bi = i;
                    bj = j;
                }
            }
        boxes[bi] = unionOf(boxes[bi], boxes[bj]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bj));
    }
}

}  // namespace

void SdlRenderDevice::keepCached(std::size_t first) {
    for (std::size_t i = cachedCalls_; i < first; ++i) {
        Call c = frame_.calls[i];
        const Vertex* v = frame_.vertices.data() + c.firstVertex;
        const int* ix = frame_.indices.data() + c.firstIndex;
        c.firstVertex = cached_.vertices.size();
        c.firstIndex = cached_.indices.size();
        cached_.vertices.insert(cached_.vertices.end(), v, v + c.vertexCount);
        cached_.indices.insert(cached_.indices.end(), ix, ix + c.indexCount);
        cached_.calls.push_back(c);
    }
    cachedCalls_ = first;
    cacheValid_ = true;
}

bool SdlRenderDevice::drawPart(int width, int height) {
    const Frame& now = frame_;
    const Frame& before = shown_;
    const auto units = [](const Call& c) { return c.indexCount % kUnit == 0 ? c.indexCount / kUnit : 0; };
    const auto callBox = [](const Frame& f, const Call& c) {
        return boxOf(f.vertices, c.firstVertex, f.indices.data() + c.firstIndex, c.indexCount, c.vertexCount);
    };
    const auto unitBox = [](const Frame& f, const Call& c, std::size_t u) {
        return boxOf(f.vertices, c.firstVertex, f.indices.data() + c.firstIndex + u * kUnit, kUnit,
                     c.vertexCount);
    };
    const auto sameUnit = [](const Frame& fa, const Call& a, const Frame& fb, const Call& b, std::size_t u) {
        for (std::size_t k = 0; k < kUnit; ++k) {
            const int ia = fa.indices[a.firstIndex + u * kUnit + k],
                      ib = fb.indices[b.firstIndex + u * kUnit + k];
            if (ia < 0 || ib < 0 || static_cast<std::size_t>(ia) >= a.vertexCount ||
                static_cast<std::size_t>(ib) >= b.vertexCount ||
                !sameVertex(fa.vertices[a.firstVertex + ia], fb.vertices[b.firstVertex + ib]))
                return false;
        }
        return true;
    };

    // 1. What changed since the frame on the output: the units that differ, old and new places.
    std::vector<Box> boxes;
    std::size_t first = now.calls.size();
    const std::size_t common = std::min(now.calls.size(), before.calls.size());
    for (std::size_t i = 0; i < common; ++i) {
        const Call& a = now.calls[i];
        const Call& b = before.calls[i];
        const std::size_t ua = units(a), ub = units(b);
        if (a.serial != b.serial || a.version != b.version || a.blend != b.blend || !ua || !ub) {
            bool same = a.serial == b.serial && a.version == b.version && a.blend == b.blend &&
                        a.vertexCount == b.vertexCount && a.indexCount == b.indexCount &&
                        std::equal(now.indices.begin() + a.firstIndex,
                                   now.indices.begin() + a.firstIndex + a.indexCount,
                                   before.indices.begin() + b.firstIndex) &&
                        std::equal(now.vertices.begin() + a.firstVertex,
                                   now.vertices.begin() + a.firstVertex + a.vertexCount,
                                   before.vertices.begin() + b.firstVertex, sameVertex);
            if (!same) {
                boxes.push_back(callBox(now, a));
                boxes.push_back(callBox(before, b));
                first = std::min(first, i);
            }
            continue;
        }
        for (std::size_t u = 0; u < std::max(ua, ub); ++u) {
            if (u < ua && u < ub && sameUnit(now, a, before, b, u)) continue;
            if (u < ua) boxes.push_back(unitBox(now, a, u));
            if (u < ub) boxes.push_back(unitBox(before, b, u));
            first = std::min(first, i);
        }
    }
    for (std::size_t i = common; i < now.calls.size(); ++i) boxes.push_back(callBox(now, now.calls[i]));
    for (std::size_t i = common; i < before.calls.size(); ++i)
        boxes.push_back(callBox(before, before.calls[i]));
    if (now.calls.size() != before.calls.size()) first = std::min(first, common);

    const Box output{0, 0, width, height};
    for (Box& b : boxes)
        b = {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, width), std::min(b.y1, height)};
    std::erase_if(boxes, [](const Box& b) { return areaOf(b) == 0; });
    if (boxes.empty()) {
        lastDrawnArea_ = 0;  // nothing on the output changes
        toShow_ = Show::NOTHING;
        return true;
    }
    mergeBoxes(boxes, kMostRects);
    std::int64_t dirtyArea = 0;
    for (const Box& b : boxes) dirtyArea += areaOf(b);
    SDL_Renderer* r = sdlRenderer(renderer_);
    if (first == before.calls.size()) {
        // Draws added on top of an unchanged frame (a dialog opening): the output holds the frame
        // under them already, and they go straight onto it, however much of it they cover.
        SDL_SetRenderTarget(r, nullptr);
        replay(now, first, now.calls.size());
        shownRects_.clear();
        for (const Box& d : boxes)
            shownRects_.insert(shownRects_.end(), {d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0});
        toShow_ = Show::PART;
        lastDrawnArea_ = dirtyArea;
        return true;
    }
    const std::int64_t outputArea = areaOf(output);
    if (dirtyArea * 100 > outputArea * kMostDirtyPercent) return false;

    // 2. The draws from the first changed one on that touch the changed part, each drawn whole
    //    (the pixels they cover decide whether a whole redraw costs less).
    struct Piece {
        std::size_t call;
        std::size_t firstIndex;  // into now.indices
        std::size_t count;
    };
    std::vector<Piece> pieces;
    std::int64_t drawnArea = dirtyArea;
    Box span = boxes.front();
    for (const Box& b : boxes) span = unionOf(span, b);
    for (std::size_t i = first; i < now.calls.size(); ++i) {
        const Call& c = now.calls[i];
        const std::size_t n = units(c);
        const auto touches = [&](const Box& box) {
            return std::any_of(boxes.begin(), boxes.end(), [&](const Box& d) { return intersects(box, d); });
        };
        if (!n) {
            const Box box = callBox(now, c);
            if (touches(box)) {
                pieces.push_back({i, c.firstIndex, c.indexCount});
                drawnArea += areaOf(box);
                span = unionOf(span, box);
            }
            continue;
        }
        for (std::size_t u = 0; u < n; ++u) {
            const Box box = unitBox(now, c, u);
            if (!touches(box)) continue;
            const std::size_t at = c.firstIndex + u * kUnit;
            if (!pieces.empty() && pieces.back().call == i &&
                pieces.back().firstIndex + pieces.back().count == at)
                pieces.back().count += kUnit;
            else
                pieces.push_back({i, at, kUnit});
            drawnArea += areaOf(box);
            span = unionOf(span, box);
        }
    }
    if (drawnArea * 100 > outputArea * kMostDrawnPercent) return false;
    span = {std::max(span.x0, 0), std::max(span.y0, 0), std::min(span.x1, width), std::min(span.y1, height)};
    if (areaOf(span) * 100 > outputArea * kMostScratchPercent) return false;

    // 3. The cache holds the draws before the first change under a part of the output that takes in
    //    the changed part. Kept while those draws and that part stay; otherwise this frame is drawn
    //    whole, and the cache is read from the output on the way, once the draws before the first
    //    change are on it: the pixels of a whole redraw, without a texture of the output's size (a
    //    window's pixels, 10 MB at 2x, made and freed at every move of a card).
    Box dirtySpan = boxes.front();
    for (const Box& b : boxes) dirtySpan = unionOf(dirtySpan, b);
    const auto within = [](const Box& inner, const auto& outer) {
        return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
    };
    bool reusable = cache_ && cacheValid_ && cachedCalls_ == first && within(dirtySpan, cacheBox_);
    for (std::size_t i = 0; reusable && i < cachedCalls_; ++i) {
        const Call& a = now.calls[i];
        const Call& b = cached_.calls[i];
        reusable =
            a.serial == b.serial && a.version == b.version && a.blend == b.blend &&
            a.vertexCount == b.vertexCount && a.indexCount == b.indexCount &&
            std::equal(now.indices.begin() + a.firstIndex, now.indices.begin() + a.firstIndex + a.indexCount,
                       cached_.indices.begin() + b.firstIndex) &&
            std::equal(now.vertices.begin() + a.firstVertex,
                       now.vertices.begin() + a.firstVertex + a.vertexCount,
                       cached_.vertices.begin() + b.firstVertex, sameVertex);
    }
    if (!reusable) {
        cacheValid_ = false;
        // With a margin: the next changes nearby (the clock's next digit, a glyph of another width)
        // find their part in it too.
        const int margin = kCacheMargin;
        dirtySpan = {std::max(dirtySpan.x0 - margin, 0), std::max(dirtySpan.y0 - margin, 0),
                     std::min(dirtySpan.x1 + margin, width), std::min(dirtySpan.y1 + margin, height)};
        const SDL_Rect part{dirtySpan.x0, dirtySpan.y0, dirtySpan.x1 - dirtySpan.x0, dirtySpan.y1 - dirtySpan.y0};
        if (cache_ && (cacheBox_.x1 - cacheBox_.x0 != part.w || cacheBox_.y1 - cacheBox_.y0 != part.h)) {
            SDL_DestroyTexture(sdlTexture(cache_));
            cache_ = nullptr;
        }
        if (!cache_) cache_ = SDL_CreateTexture(r, outputFormat_, SDL_TEXTUREACCESS_STREAMING, part.w, part.h);
        SDL_SetRenderTarget(r, nullptr);
        const Color4B c = now.clearColor;
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
        SDL_RenderClear(r);
        replay(now, 0, first);
        void* pixels = nullptr;
        int pitch = 0;
        if (cache_ && SDL_LockTexture(sdlTexture(cache_), nullptr, &pixels, &pitch) == 0) {
            cacheValid_ = SDL_RenderReadPixels(r, &part, outputFormat_, pixels, pitch) == 0;
            SDL_UnlockTexture(sdlTexture(cache_));
        }
        replay(now, first, now.calls.size());
        shownRects_.clear();
        for (const Box& d : boxes)
            shownRects_.insert(shownRects_.end(), {d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0});
        toShow_ = Show::PART;
        lastDrawnArea_ = outputArea;
        cached_.reset();
        cachedCalls_ = 0;
        if (!cacheValid_) return true;
        cacheBox_ = {dirtySpan.x0, dirtySpan.y0, dirtySpan.x1, dirtySpan.y1};
        keepCached(first);
        return true;
    }
    keepCached(first);

    // 4. The scratch: the cache under the changed part, and over it the later draws that touch that
    //    part, each whole. It spans them all, moved by whole pixels (which draws the same pixels);
    //    where they reach the output's edge, its edge lies there too, so that the edge cuts them as
    //    the output's does (the software renderer blits a scaled image that crosses the edge of
    //    its target through an image of its own).
    const auto place = [](int from, int to, int side, int size, int& origin) {
        if (to == size)
            origin = size - side;  // ends at the output's far edge
        else
            origin = from;
        return side >= to - from && origin <= from && (from != 0 || origin == 0) &&
               (to != size || origin + side == size);
    };
    int ox = 0, oy = 0;
    if (!scratch_ || !place(span.x0, span.x1, scratchWidth_, width, ox) ||
        !place(span.y0, span.y1, scratchHeight_, height, oy)) {
        if (scratch_) SDL_DestroyTexture(sdlTexture(scratch_));
        // Grown to what is asked now, or to the whole side when the span reaches both its edges.
        scratchWidth_ = span.x0 == 0 && span.x1 == width ? width : std::max(scratchWidth_, span.x1 - span.x0);
        scratchHeight_ =
            span.y0 == 0 && span.y1 == height ? height : std::max(scratchHeight_, span.y1 - span.y0);
        scratchWidth_ = std::min(scratchWidth_, width);
        scratchHeight_ = std::min(scratchHeight_, height);
        scratch_ =
            SDL_CreateTexture(r, outputFormat_, SDL_TEXTUREACCESS_TARGET, scratchWidth_, scratchHeight_);
        if (!scratch_ || !place(span.x0, span.x1, scratchWidth_, width, ox) ||
            !place(span.y0, span.y1, scratchHeight_, height, oy)) {
            if (scratch_) SDL_DestroyTexture(sdlTexture(scratch_));
            scratch_ = nullptr;
            scratchWidth_ = scratchHeight_ = 0;
            SDL_SetRenderTarget(r, nullptr);
            return false;
        }
    }
    SDL_SetRenderTarget(r, sdlTexture(scratch_));
    SDL_SetTextureBlendMode(sdlTexture(cache_), SDL_BLENDMODE_NONE);
    for (const Box& d : boxes) {
        const SDL_Rect from{d.x0 - cacheBox_.x0, d.y0 - cacheBox_.y0, d.x1 - d.x0, d.y1 - d.y0};
        const SDL_Rect to{d.x0 - ox, d.y0 - oy, from.w, from.h};
        SDL_RenderCopy(r, sdlTexture(cache_), &from, &to);
    }
    for (const Piece& p : pieces) {
        const Call& c = now.calls[p.call];
        const Vertex* vertices = now.vertices.data() + c.firstVertex;
        // The blend is decided on the whole call's vertices, as the whole redraw decides it.
        const auto mode = static_cast<SDL_BlendMode>(
            sdlBlendFor(c.texture, c.blend, vertices, static_cast<int>(c.vertexCount)));
        if (c.texture)
            SDL_SetTextureBlendMode(sdlTexture(c.texture), mode);
        else
            SDL_SetRenderDrawBlendMode(r, mode);
        moved_.assign(vertices, vertices + c.vertexCount);
        for (Vertex& v : moved_) {
            v.x -= static_cast<float>(ox);
            v.y -= static_cast<float>(oy);
        }
        SDL_RenderGeometry(r, sdlTexture(c.texture), reinterpret_cast<const SDL_Vertex*>(moved_.data()),
                           static_cast<int>(c.vertexCount), now.indices.data() + p.firstIndex,
                           static_cast<int>(p.count));
    }

    // 5. The changed part onto the output; present() sends only it to the display.
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetTextureBlendMode(sdlTexture(scratch_), SDL_BLENDMODE_NONE);
    shownRects_.clear();
    for (const Box& d : boxes) {
        const SDL_Rect to{d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0};
        const SDL_Rect from{d.x0 - ox, d.y0 - oy, to.w, to.h};
        SDL_RenderCopy(r, sdlTexture(scratch_), &from, &to);
        shownRects_.insert(shownRects_.end(), {to.x, to.y, to.w, to.h});
    }
    toShow_ = Show::PART;
    lastDrawnArea_ = dirtyArea;
    return true;
}

}  // namespace felt
