#include "felt/render/Renderer.h"

#include "felt/render/Texture.h"

namespace felt {

void Renderer::begin(RenderDevice& device, const Transform2D& projection) {
    device_ = &device;
    projection_ = projection;
    batchTexture_ = nullptr;
    batchHandle_ = nullptr;
    vertices_.clear();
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
        for (int i : {0, 1, 2, 2, 3, 0}) indices_.push_back(base + i);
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

void Renderer::drawQuadVertices(Texture* texture, const Vertex corners[4], BlendMode blend) {
    if (!device_) return;
    if (texture != batchTexture_ || blend != batchBlend_) {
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
