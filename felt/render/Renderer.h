// Collects the quads of a frame and hands them to the device in as few calls as possible:
// consecutive quads of one texture and blend mode go out in one drawTriangles call (the card atlas
// draws in one). Buffers are kept between frames, so a steady frame allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "felt/base/Geometry.h"
#include "felt/render/RenderDevice.h"
#include "felt/render/Transform2D.h"

namespace felt {

class Texture;

class Renderer {
public:
    // Starts drawing into the device's current target; `projection` maps design points to the
    // target's pixels. The texture cache first follows the view's pixel scale (a resized window
    // changes the art between frames, never during one).
    void begin(RenderDevice& device, const Transform2D& projection);
    // Sends what is still queued.
    void end();

    const Transform2D& getProjection() const { return projection_; }
    // Target pixels per design point of the projection (the smaller of its two axes): what text is
    // rasterised for.
    float getPixelScale() const { return pixelScale_; }

    // A quad `rect` (in the space that `transform` maps to target pixels) showing the part `uv`
    // of `texture` (texture coordinates 0..1, v from the top), tinted by `color` (alpha included).
    // A null texture draws a solid quad of `color`.
    void drawQuad(Texture* texture, const Transform2D& transform, const Rect& rect, const Rect& uv,
                  Color4B color, BlendMode blend = BlendMode::ALPHA);
    // Four corners already in target pixels: bottom left, bottom right, top right, top left.
    void drawQuadVertices(Texture* texture, const Vertex corners[4], BlendMode blend = BlendMode::ALPHA);
    void flush();

    // Limits drawing to `pixels` (target pixels, origin top left) within the clip already in
    // force, until the matching popClip. Quads that stay axis-aligned (no rotation) are cut
    // exactly; a rotated quad is dropped when it lies wholly outside and drawn whole otherwise.
    void pushClip(const Rect& pixels);
    void popClip();

    bool isDrawing() const { return device_ != nullptr; }

    // Counters of the last frame (begin to end).
    std::size_t getDrawCalls() const { return drawCalls_; }
    std::size_t getQuads() const { return quads_; }

private:
    void ensureIndices(std::size_t quads);

    RenderDevice* device_ = nullptr;
    Transform2D projection_;
    float pixelScale_ = 1;
    Texture* batchTexture_ = nullptr;
    RenderDevice::TextureHandle batchHandle_ = nullptr;
    BlendMode batchBlend_ = BlendMode::ALPHA;
    std::vector<Rect> clips_;  // innermost last
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    std::size_t drawCalls_ = 0;
    std::size_t quads_ = 0;
};

}  // namespace felt
