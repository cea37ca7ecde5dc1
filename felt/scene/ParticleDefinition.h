// The description of one particle emitter, read from an XML property list (a VariantMap). Every key
// is optional: a missing key keeps the default below. The format is documented in docs/assets.md.
//
// Units: seconds, points (design resolution), degrees (0 = +x, counter-clockwise, y up), colours as
// RGBA floats 0..1. A "variance" v means the value is drawn uniformly from [value - v, value + v].
#pragma once

#include <string>

#include "felt/base/Variant.h"

namespace felt {

struct ParticleColor {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

struct ParticleDefinition {
    // Image of one particle, relative to the assets root. Empty: an untextured square of the
    // particle's size in its colour.
    std::string texture;

    float duration = 0.4f;       // seconds of emission; -1 emits for ever
    int totalParticles = 40;     // most particles alive at once (the pool size)
    float emissionRate = 0.0f;   // particles per second; 0 means totalParticles / life (one pool per life)

    float life = 0.5f;           // seconds a particle lives
    float lifeVariance = 0.1f;

    float startSize = 16.0f;     // points, the side of the drawn square
    float startSizeVariance = 4.0f;
    float endSize = -1.0f;       // points; -1 keeps the start size for the whole life
    float endSizeVariance = 0.0f;

    float speed = 120.0f;        // points per second, at emission
    float speedVariance = 40.0f;
    float angle = 90.0f;         // degrees, direction of emission
    float angleVariance = 180.0f;

    float gravityX = 0.0f;       // points per second squared
    float gravityY = 0.0f;
    float radialAcceleration = 0.0f;      // points/s², away from the emitter (negative pulls in)
    float radialAccelerationVariance = 0.0f;
    float tangentialAcceleration = 0.0f;  // points/s², counter-clockwise around the emitter
    float tangentialAccelerationVariance = 0.0f;

    float startSpin = 0.0f;      // degrees of rotation of the particle at birth
    float startSpinVariance = 0.0f;
    float endSpin = 0.0f;        // degrees at death (interpolated linearly)
    float endSpinVariance = 0.0f;

    ParticleColor startColor{1.0f, 1.0f, 1.0f, 1.0f};
    ParticleColor startColorVariance{0.0f, 0.0f, 0.0f, 0.0f};
    ParticleColor endColor{1.0f, 1.0f, 1.0f, 0.0f};
    ParticleColor endColorVariance{0.0f, 0.0f, 0.0f, 0.0f};

    bool additive = false;       // additive blending (glows) instead of normal alpha blending

    float positionVarianceX = 0.0f;  // points around the emitter's position where particles are born
    float positionVarianceY = 0.0f;

    // Reads a definition from `map`. Missing keys take the defaults above. Returns false and leaves
    // `out` untouched when a value has the wrong type or is out of range (negative counts, sizes or
    // lives, absurd magnitudes, colours outside 0..1, a texture path that climbs out of the assets
    // root).
    static bool fromMap(const VariantMap& map, ParticleDefinition& out);

    // The map that fromMap reads back into an equal definition (used by the asset generator).
    VariantMap toMap() const;
};

}  // namespace felt
