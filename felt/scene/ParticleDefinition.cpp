/*
 * Converts a particle emitter description from a property map into a struct and back. Reading
 * starts from a default definition and passes each key through a small reader that checks type and
 * range, then stores the value, keeps the default or marks the whole read as failed. Apart from
 * two early exits for negative sentinels, that mark is tested once at the end, and only then does
 * the result reach the caller. Writing emits the same keys unchecked.
 */
#include "felt/scene/ParticleDefinition.h"

#include <cmath>
#include <string_view>

namespace felt {

namespace {

// Bounds far beyond anything a card game shows; a value outside them is a damaged or hostile file.
constexpr double kMaxCount = 10000;
constexpr double kMaxRate = 100000;
constexpr double kMaxSeconds = 3600;
constexpr double kMaxSize = 4096;
// Serves as both ends of the signed ranges, such as speed from -1e6 to 1e6, and as the upper end
// of their variances, which start at 0.
constexpr double kMaxMagnitude = 1e6;

// Once a method clears ok_, nothing sets it again, so calls can follow each other without tests in
// between. A failed call leaves its field alone. The map is held by reference and must outlive the
// reader.
class Reader {
public:
    explicit Reader(const VariantMap& map) : map_(map) {}

    bool ok() const { return ok_; }

    // A number in [lo, hi]; integers and reals are accepted, any other type fails.
    void number(const char* key, float& field, double lo, double hi) {
        const Variant* v = find(key);
        if (!v) return;
        double d = 0;
        // Both limits are inclusive and compared as double, before rounding: a life of 3600
        // passes, 3600.00001 fails.
        if (!toNumber(*v, d) || !(d >= lo && d <= hi)) {
            ok_ = false;
            return;
        }
        field = static_cast<float>(d);
    }

    void count(const char* key, int& field, double hi) {
        const Variant* v = find(key);
        if (!v) return;
        double d = 0;
        // Whole reals count as integers: 40.0 passes, while 40.5 fails because its floor is 40.
        // The upper bound also keeps the cast to int in range.
        if (!toNumber(*v, d) || !(d >= 0 && d <= hi) || d != std::floor(d)) {
            ok_ = false;
            return;
        }
        field = static_cast<int>(d);
    }

    void flag(const char* key, bool& field) {
        const Variant* v = find(key);
        if (!v) return;
        if (v->getType() == Variant::Type::BOOLEAN || v->getType() == Variant::Type::INTEGER)
            field = v->asBool();
        else
            ok_ = false;
    }

    // [r, g, b, a], each 0..1.
    void color(const char* key, ParticleColor& field) {
        const Variant* v = find(key);
        if (!v) return;
        // The type is tested first, so the list is only asked for its size when the value is a
        // list.
        if (v->getType() != Variant::Type::LIST || v->asValueVector().size() != 4) {
            ok_ = false;
            return;
        }
        const VariantList& list = v->asValueVector();
        // Components are gathered here first, so a bad third one cannot leave the field half
        // changed.
        double c[4];
        for (int i = 0; i < 4; ++i) {
            if (!toNumber(list[i], c[i]) || !(c[i] >= 0.0 && c[i] <= 1.0)) {
                ok_ = false;
                return;
            }
        }
        field = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                 static_cast<float>(c[3])};
    }

    void path(const char* key, std::string& field) {
        const Variant* v = find(key);
        if (!v) return;
        if (v->getType() != Variant::Type::STRING || !isSafeRelativePath(v->asString())) {
            ok_ = false;
            return;
        }
        field = v->asString();
    }

private:
    // A null result means the key is absent, which callers treat as success with the default kept.
    const Variant* find(const char* key) const {
        auto it = map_.find(key);
        return it == map_.end() ? nullptr : &it->second;
    }

    // Strings are refused even when they hold digits, and so are NaN and infinity.
    static bool toNumber(const Variant& v, double& out) {
        if (v.getType() != Variant::Type::INTEGER && v.getType() != Variant::Type::FLOAT) return false;
        out = v.asDouble();
        return std::isfinite(out);
    }

    // An empty path passes, which the definition uses for an untextured square. Backslashes are
    // refused outright, so splitting at '/' is enough below.
    static bool isSafeRelativePath(std::string_view p) {
        if (p.size() > 1024 || (!p.empty() && p.front() == '/') || p.find('\0') != std::string_view::npos ||
            p.find('\\') != std::string_view::npos)
            return false;
        std::size_t start = 0;
        // Compares whole segments: "a/../b" fails at its second segment, but "a..b" passes. With
        // <=, an empty segment after a trailing slash is visited too, and the step past the end
        // then stops the loop.
        while (start <= p.size()) {
            std::size_t end = p.find('/', start);
            if (end == std::string_view::npos) end = p.size();
            if (p.substr(start, end - start) == "..") return false;
            start = end + 1;
        }
        return true;
    }

    const VariantMap& map_;
    bool ok_ = true;
};

// The order r, g, b, a must match the one Reader::color reads by index.
VariantList colorList(const ParticleColor& c) {
    return VariantList{Variant(c.r), Variant(c.g), Variant(c.b), Variant(c.a)};
}

}  // namespace

// Keys that are not asked for here are ignored, so a misspelt one silently leaves its default.
bool ParticleDefinition::fromMap(const VariantMap& map, ParticleDefinition& out) {
    ParticleDefinition d;
    Reader r(map);
    r.path("texture", d.texture);

    r.number("duration", d.duration, -1, kMaxSeconds);
    // The range check alone would let -0.5 through. A missing or refused duration still holds its
    // default of 0.4 here and passes on to the final test.
    if (d.duration < 0 && d.duration != -1.0f) return false;  // only -1 means endless
    r.count("totalParticles", d.totalParticles, kMaxCount);
    r.number("emissionRate", d.emissionRate, 0, kMaxRate);

    r.number("life", d.life, 0, kMaxSeconds);
    r.number("lifeVariance", d.lifeVariance, 0, kMaxSeconds);

    r.number("startSize", d.startSize, 0, kMaxSize);
    r.number("startSizeVariance", d.startSizeVariance, 0, kMaxSize);
    r.number("endSize", d.endSize, -1, kMaxSize);
    // The default is itself -1, so a map without this key passes.
    if (d.endSize < 0 && d.endSize != -1.0f) return false;  // only -1 means "as at the start"
    r.number("endSizeVariance", d.endSizeVariance, 0, kMaxSize);

    r.number("speed", d.speed, -kMaxMagnitude, kMaxMagnitude);
    r.number("speedVariance", d.speedVariance, 0, kMaxMagnitude);
    r.number("angle", d.angle, -kMaxMagnitude, kMaxMagnitude);
    r.number("angleVariance", d.angleVariance, 0, 3600);

    r.number("gravityX", d.gravityX, -kMaxMagnitude, kMaxMagnitude);
    r.number("gravityY", d.gravityY, -kMaxMagnitude, kMaxMagnitude);
    r.number("radialAcceleration", d.radialAcceleration, -kMaxMagnitude, kMaxMagnitude);
    r.number("radialAccelerationVariance", d.radialAccelerationVariance, 0, kMaxMagnitude);
    r.number("tangentialAcceleration", d.tangentialAcceleration, -kMaxMagnitude, kMaxMagnitude);
    r.number("tangentialAccelerationVariance", d.tangentialAccelerationVariance, 0, kMaxMagnitude);

    r.number("startSpin", d.startSpin, -kMaxMagnitude, kMaxMagnitude);
    r.number("startSpinVariance", d.startSpinVariance, 0, kMaxMagnitude);
    r.number("endSpin", d.endSpin, -kMaxMagnitude, kMaxMagnitude);
    r.number("endSpinVariance", d.endSpinVariance, 0, kMaxMagnitude);

    r.color("startColor", d.startColor);
    r.color("startColorVariance", d.startColorVariance);
    r.color("endColor", d.endColor);
    r.color("endColorVariance", d.endColorVariance);

    r.flag("additive", d.additive);

    r.number("positionVarianceX", d.positionVarianceX, 0, kMaxCount);
    r.number("positionVarianceY", d.positionVarianceY, 0, kMaxCount);

    if (!r.ok()) return false;
    // Replaces the caller's definition as a whole: fields missing from the map become defaults,
    // not what the caller had before.
    out = std::move(d);
    return true;
}

VariantMap ParticleDefinition::toMap() const {
    // Each key must be spelt as in fromMap, since a mismatch would lose the value without an
    // error. A field set out of range is written as it is, and fromMap then refuses the map.
    return VariantMap{
        {"texture", texture},
        {"duration", duration},
        {"totalParticles", totalParticles},
        {"emissionRate", emissionRate},
        {"life", life},
        {"lifeVariance", lifeVariance},
        {"startSize", startSize},
        {"startSizeVariance", startSizeVariance},
        {"endSize", endSize},
        {"endSizeVariance", endSizeVariance},
        {"speed", speed},
        {"speedVariance", speedVariance},
        {"angle", angle},
        {"angleVariance", angleVariance},
        {"gravityX", gravityX},
        {"gravityY", gravityY},
        {"radialAcceleration", radialAcceleration},
        {"radialAccelerationVariance", radialAccelerationVariance},
        {"tangentialAcceleration", tangentialAcceleration},
        {"tangentialAccelerationVariance", tangentialAccelerationVariance},
        {"startSpin", startSpin},
        {"startSpinVariance", startSpinVariance},
        {"endSpin", endSpin},
        {"endSpinVariance", endSpinVariance},
        {"startColor", colorList(startColor)},
        {"startColorVariance", colorList(startColorVariance)},
        {"endColor", colorList(endColor)},
        {"endColorVariance", colorList(endColorVariance)},
        {"additive", additive},
        {"positionVarianceX", positionVarianceX},
        {"positionVarianceY", positionVarianceY},
    };
}

}  // namespace felt
