#include "felt/render/Renderer.h"

#include "felt/render/Texture.h"
#include "felt/render/TextureCache.h"

#include <algorithm>
#include <cmath>

namespace felt {

void Renderer::begin(RenderDevice& device, const Transform2D& projection) {
    TextureCache::shared().followView();
    device_ = &device;
    projection_ = projection;
    pixelScale_ = std::min(std::hypot(projection.a, projection.b), std::hypot(projection.c, projection.d));
    batchTexture_ = nullptr;
    batchHandle_ = nullptr;
    vertices_.clear();
    clips_.clear();
    drawCalls_ = 0;
    quads_ = 0;
}

void Renderer::end() {
    flush();
    device_ = nullptr;
    batchTexture_ = nullptr;
}

void Renderer::ensureIndices(std::size_t quads) {
    std::size_t have = indices_.size() / 6;
    if (have >= quads) return;
    std::size_t want = have ? have : 256;
    while (want < quads) want *= 2;
    indices_.reserve(want * 6);
    for (std::size_t q = have; q < want; ++q) {
        const int base = static_cast<int>(q * 4);
        // The diagonal from bottom right to top left: SDL's software renderer recognises such a pair as a
        // rectangle and blits it exactly (the other diagonal samples half a texel off).
        for (int i : {0, 1, 3, 1, 2, 3}) indices_.push_back(base + i);
    }
}

void Renderer::drawQuad(Texture* texture, const Transform2D& transform, const Rect& rect, const Rect& uv,
                        Color4B color, BlendMode blend) {
    const Vec2 bl = transform.apply({rect.getMinX(), rect.getMinY()});
    const Vec2 br = transform.apply({rect.getMaxX(), rect.getMinY()});
    const Vec2 tr = transform.apply({rect.getMaxX(), rect.getMaxY()});
    const Vec2 tl = transform.apply({rect.getMinX(), rect.getMaxY()});
    // v runs down the image while y runs up: the bottom edge takes the larger v.
    const float u0 = uv.getMinX(), u1 = uv.getMaxX(), vTop = uv.getMinY(), vBottom = uv.getMaxY();
    const Vertex corners[4] = {{bl.x, bl.y, color.r, color.g, color.b, color.a, u0, vBottom},
                               {br.x, br.y, color.r, color.g, color.b, color.a, u1, vBottom},
                               {tr.x, tr.y, color.r, color.g, color.b, color.a, u1, vTop},
                               {tl.x, tl.y, color.r, color.g, color.b, color.a, u0, vTop}};
    drawQuadVertices(texture, corners, blend);
}

namespace {

// The vertex at (s, t) of a quad (bl, br, tr, tl), s across from bl to br, t up from bl to tl.
Vertex lerpQuad(const Vertex c[4], float s, float t) {
    auto mix = [&](float bl, float br, float tr, float tl) {
        const float bottom = bl + (br - bl) * s;
        const float top = tl + (tr - tl) * s;
        return bottom + (top - bottom) * t;
    };
    auto mix8 = [&](std::uint8_t bl, std::uint8_t br, std::uint8_t tr, std::uint8_t tl) {
        return static_cast<std::uint8_t>(std::lround(mix(bl, br, tr, tl)));
    };
    return {mix(c[0].x, c[1].x, c[2].x, c[3].x),  mix(c[0].y, c[1].y, c[2].y, c[3].y),
            mix8(c[0].r, c[1].r, c[2].r, c[3].r), mix8(c[0].g, c[1].g, c[2].g, c[3].g),
            mix8(c[0].b, c[1].b, c[2].b, c[3].b), mix8(c[0].a, c[1].a, c[2].a, c[3].a),
            mix(c[0].u, c[1].u, c[2].u, c[3].u),  mix(c[0].v, c[1].v, c[2].v, c[3].v)};
}

float fractionOf(float value, float from, float to) {
    return to == from ? 0.0f : (value - from) / (to - from);
}

}  // namespace

void Renderer::pushClip(const Rect& pixels) {
    Rect clip = pixels;
    if (!clips_.empty()) {
        const Rect& outer = clips_.back();
        const float x0 = std::max(clip.getMinX(), outer.getMinX()),
                    x1 = std::min(clip.getMaxX(), outer.getMaxX());
        const float y0 = std::max(clip.getMinY(), outer.getMinY()),
                    y1 = std::min(clip.getMaxY(), outer.getMaxY());
        clip = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    }
    clips_.push_back(clip);
}

void Renderer::popClip() {
    if (!clips_.empty()) clips_.pop_back();
}

void Renderer::drawQuadVertices(Texture* texture, const Vertex corners[4], BlendMode blend) {
    if (!device_) return;
    Vertex clipped[4];
    if (!clips_.empty()) {
        const Rect& clip = clips_.back();
        float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
        for (int i = 1; i < 4; ++i) {
            minX = std::min(minX, corners[i].x);
            maxX = std::max(maxX, corners[i].x);
            minY = std::min(minY, corners[i].y);
            maxY = std::max(maxY, corners[i].y);
        }
        if (maxX <= clip.getMinX() || minX >= clip.getMaxX() || maxY <= clip.getMinY() ||
            minY >= clip.getMaxY())
            return;
        const bool inside = minX >= clip.getMinX() && maxX <= clip.getMaxX() && minY >= clip.getMinY() &&
                            maxY <= clip.getMaxY();
        const bool axisAligned = corners[0].y == corners[1].y && corners[3].y == corners[2].y &&
                                 corners[0].x == corners[3].x && corners[1].x == corners[2].x;
        if (!inside && axisAligned) {
            // Cut in the quad's own parameters, so texture coordinates and colours follow.
            const float x0 = std::max(minX, clip.getMinX()), x1 = std::min(maxX, clip.getMaxX());
            const float y0 = std::max(minY, clip.getMinY()), y1 = std::min(maxY, clip.getMaxY());
            const float left = corners[0].x, right = corners[1].x, bottom = corners[0].y, top = corners[3].y;
            const float sA = fractionOf(left < right ? x0 : x1, left, right);
            const float sB = fractionOf(left < right ? x1 : x0, left, right);
            const float tA = fractionOf(bottom > top ? y1 : y0, bottom, top);
            const float tB = fractionOf(bottom > top ? y0 : y1, bottom, top);
            clipped[0] = lerpQuad(corners, sA, tA);
            clipped[1] = lerpQuad(corners, sB, tA);
            clipped[2] = lerpQuad(corners, sB, tB);
            clipped[3] = lerpQuad(corners, sA, tB);
            corners = clipped;
        }
    }
    // A texture whose pixels changed after the batch fetched it (a label rasterising new glyphs into
    // a shared glyph page) is uploaded again, after the quads batched so far are drawn.
    if (texture != batchTexture_ || blend != batchBlend_ || (texture && texture->needsUpload())) {
        flush();
        batchTexture_ = texture;
        batchBlend_ = blend;
        batchHandle_ = texture ? texture->handleFor(*device_) : nullptr;
    }
    // A texture the device could not make is skipped rather than drawn as a solid block.
    if (texture && !batchHandle_) return;
    vertices_.insert(vertices_.end(), corners, corners + 4);
    ++quads_;
}

void Renderer::flush() {
    if (!device_ || vertices_.empty()) return;
    const std::size_t quads = vertices_.size() / 4;
    ensureIndices(quads);
    device_->drawTriangles(batchHandle_, batchBlend_, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(quads * 6));
    ++drawCalls_;
    vertices_.clear();
}

}  // namespace felt
