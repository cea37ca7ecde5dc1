// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty. Points are in the design
// resolution (origin bottom left, y up) unless a renderer's projection maps them to pixels.
#pragma once

#include <cmath>

#include "felt/base/Geometry.h"

namespace felt {

struct Transform2D {
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0;

    static constexpr Transform2D identity() { return {}; }
    static constexpr Transform2D translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr Transform2D scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    // (this * o) applies `o` first, then this.
    constexpr Transform2D operator*(const Transform2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }

    // The identity when the transform is singular (a node scaled to 0 maps nothing back).
    Transform2D inverse() const {
        float det = a * d - b * c;
        if (det == 0 || !std::isfinite(det)) return identity();
        float inv = 1.0f / det;
        return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }

    constexpr bool operator==(const Transform2D& o) const = default;
};

// The axis-aligned box around a rectangle mapped by `t`.
inline Rect transformRect(const Transform2D& t, const Rect& r) {
    Vec2 p[4] = {t.apply({r.getMinX(), r.getMinY()}), t.apply({r.getMaxX(), r.getMinY()}),
                 t.apply({r.getMinX(), r.getMaxY()}), t.apply({r.getMaxX(), r.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace felt
