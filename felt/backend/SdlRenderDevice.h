// The render device on SDL_Renderer: textures are SDL textures, batches go out through
// SDL_RenderGeometry. Made for a window's renderer or for an off-screen software surface.
//
// Partial redraws (on for a window drawn by SDL's software renderer): the draws of a frame into the
// output are kept until present(), compared with those of the frame before, and only the part of
// the output they change is drawn again; the rest keeps its pixels and is not sent to the display.
// The changed part gets exactly the pixels a whole redraw would give: the software renderer's
// scaled blits sample differently when clipped, so nothing is drawn clipped. The draws before the
// first changed one come from a cache of their own (the table under the clock's label: only the part
// of the output under the changed part and 64 pixels around it, drawn whole in a texture of the
// output's size that is let go at once; nothing is kept across a whole redraw), and the
// later draws that touch the changed part are drawn whole into a scratch texture, whose changed part
// is then copied out. A frame that changes most of the output, draws into a texture, reads the
// output back or destroys a texture it drew with is drawn whole.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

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
    TextureHandle createEmptyTexture(int width, int height) override;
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

    // Draws a frame kept for present() into the output now, without showing it yet (a window shown
    // for its first frame is mapped once the frame is drawn, then the frame goes out).
    void drawKeptFrame();

    // Partial redraws as described above; only a software renderer takes them (off-screen devices
    // are made without, a window's software renderer with). The next frame is drawn whole.
    void setPartialRedraws(bool on);
    bool hasPartialRedraws() const { return partial_; }
    // The next present draws the whole output (the window was exposed or resized).
    void invalidate() { wholeNext_ = true; }
    // Output pixels the last present drew (the whole output, a part, or none when nothing changed).
    std::int64_t getLastDrawnArea() const { return lastDrawnArea_; }

private:
    struct TextureInfo {
        std::uint64_t serial = 0;   // unique for the device's life: a new texture at a freed address differs
        std::uint64_t version = 0;  // raised by every change of its pixels
        bool opaque = false;        // every pixel has alpha 255
    };
    // One drawTriangles into the output, kept until present().
    struct Call {
        void* texture = nullptr;
        std::uint64_t serial = 0;
        std::uint64_t version = 0;
        BlendMode blend = BlendMode::ALPHA;
        std::size_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    };
    struct Frame {
        Color4B clearColor{0, 0, 0, 255};
        std::vector<Call> calls;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        void reset() {
            calls.clear();
            vertices.clear();
            indices.clear();
        }
    };
    // The SDL blend mode a draw takes: an opaque texture at full opacity is copied, which gives the
    // blend's pixels at a third of its cost.
    int sdlBlendFor(void* texture, BlendMode blend, const Vertex* vertices, int vertexCount) const;
    void draw(void* texture, BlendMode blend, const Vertex* vertices, int vertexCount, const int* indices,
              int indexCount);
    // Draws the kept calls [from, to) of `frame` into the current target.
    void replay(const Frame& frame, std::size_t from, std::size_t to);
    // Draws what was kept so far into the output, and the rest of the frame directly.
    void stopKeeping();
    bool keeps(void* texture) const;
    // The kept draws of `texture` draw from a copy of its pixels of now, until the present.
    void keepOldPixels(void* texture);
    void dropOldPixels();
    // The frame kept, drawn into the output whole or in part; present() shows what was drawn.
    void drawKept();
    bool drawPart(int width, int height);
    // The cache holds the draws [0, first) of this frame (those it lacks are added).
    void keepCached(std::size_t first);
    void dropCaches();
    // Destroys the cache and the scratch (they are made again when needed).
    void releasePartTextures();

    void* renderer_ = nullptr;  // SDL_Renderer
    void* surface_ = nullptr;   // SDL_Surface of an off-screen device (owned)
    bool ownsRenderer_ = false;
    std::unordered_map<void*, TextureInfo> textures_;
    std::uint64_t nextSerial_ = 1;
    void* target_ = nullptr;

    bool partial_ = false;
    bool keeping_ = false;   // the output's draws of this frame are kept for present()
    bool wholeNext_ = true;  // the next present draws the whole output
    Frame frame_, shown_;    // this frame's draws; those of the frame on the output
    Frame cached_;           // the draws the cache holds, [0, cachedCalls_) of a frame
    std::size_t cachedCalls_ = 0;
    bool cacheValid_ = false;
    void* cache_ = nullptr;                 // SDL_Texture: the output's draws before the first change, under cacheBox_
    void* scratch_ = nullptr;               // SDL_Texture: where the later draws are drawn whole
    std::vector<void*> oldPixels_;          // SDL_Textures of keepOldPixels, until the present
    std::vector<Vertex> moved_;             // the vertices of a draw into the scratch
    int cacheWidth_ = 0, cacheHeight_ = 0;  // the output's size, which the cache was made for
    struct CacheBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // output pixels
    } cacheBox_;
    int scratchWidth_ = 0, scratchHeight_ = 0;
    std::uint32_t outputFormat_ = 0;
    std::int64_t lastDrawnArea_ = 0;
    enum class Show { WHOLE, PART, NOTHING };
    Show toShow_ = Show::WHOLE;    // what the next present sends to the display
    std::vector<int> shownRects_;  // x, y, w, h of each part drawn, for Show::PART
};

}  // namespace felt
