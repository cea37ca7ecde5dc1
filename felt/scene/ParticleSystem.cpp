/*
 * Runs a particle effect from birth to drawing. Initialisation copies the definition, retains the
 * texture and works out the time between births; onEnter then hooks the node to the scheduler.
 * From there update emits what is due, ages and moves the living particles, and ends the effect,
 * while draw only reads the list. The random draws share one state, rng_, so the order in which
 * emitParticle takes them is part of the result.
 */
#include "felt/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "felt/base/Log.h"
#include "felt/io/FileService.h"
#include "felt/io/Plist.h"
#include "felt/render/Renderer.h"
#include "felt/render/Texture.h"
#include "felt/render/TextureCache.h"

namespace felt {

namespace {

constexpr float kRadPerDeg = std::numbers::pi_v<float> / 180;

// Each new system starts from the next seed, so two effects in a row do not look alike, while a
// run of the program repeats itself exactly.
std::uint32_t nextDefaultSeed() {
    static std::uint32_t counter = 0;
    std::uint32_t z = ++counter * 0x9E3779B9u;
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    z ^= z >> 16;
    // Zero is a fixed point of xorshift: random01 would return 0 for ever, so 1 takes its place,
    // as in setSeed.
    return z ? z : 1;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Adding 0.5 rounds to nearest: 0.5 becomes 128, and 1 becomes 255.5, cut to 255. The clamp
// matters because converting a float outside the byte's range is undefined.
std::uint8_t toByte(float unit) { return static_cast<std::uint8_t>(clamp01(unit) * 255.0f + 0.5f); }

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new ParticleSystem;
    if (system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystem* ParticleSystem::createWithDefinition(const ParticleDefinition& definition) {
    auto* system = new ParticleSystem;
    if (system->initWithDefinition(definition)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystem::~ParticleSystem() {
    if (texture_) texture_->release();
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    if (plistFile.empty()) return false;
    const std::string path = FileService::shared().fullPathForAsset(plistFile);
    const std::optional<std::string> xml = FileService::readBytes(path, plist::kMaxDocumentBytes);
    if (!xml) {
        const bool exists = FileService::shared().isFileExist(path);
        log::cannotLoad(path, exists ? "unreadable or too large" : "no such file");
        return false;
    }
    // Only a document read in full: a half-readable definition would show a different effect.
    VariantMap map;
    ParticleDefinition definition;
    if (!plist::parse(*xml, map) || !ParticleDefinition::fromMap(map, definition)) {
        log::cannotLoad(path, "not a particle definition");
        return false;
    }
    return initWithDefinition(definition);
}

bool ParticleSystem::initWithDefinition(const ParticleDefinition& definition) {
    if (!Node::init()) return false;
    definition_ = definition;
    setAnchorPoint({0.5f, 0.5f});
    if (!definition_.texture.empty()) {
        // A missing image is not fatal: the effect then shows plain squares of its colours.
        Texture* texture = TextureCache::shared().addImage(definition_.texture);
        assignRetained(texture_, texture);
    }
    // Without a rate of its own the effect spreads its particles over one lifetime: 100 particles
    // living 2 s give 50 a second, an interval of 0.02 s. The floor of 1e-6 keeps a life of 0 from
    // dividing by zero.
    const float rate = definition_.emissionRate > 0
                           ? definition_.emissionRate
                           : static_cast<float>(definition_.totalParticles) / std::max(definition_.life, 1e-6f);
    emissionInterval_ = 1.0f / rate;
    // update never lets the list grow past totalParticles, so emitting does not have to
    // reallocate.
    particles_.reserve(static_cast<std::size_t>(definition_.totalParticles));
    // This overwrites any earlier seed, so setSeed has to come after initialisation.
    rng_ = nextDefaultSeed();
    active_ = true;
    return true;
}

float ParticleSystem::random01() {
    // xorshift32: tiny, fast and the same on every platform.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result runs from 0 up to but not including 1; a
    // full 32-bit value could round up to 1.
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = definition_.duration;
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
    // A finished effect was unscheduled by update, so it has to be hooked up again; outside a
    // running scene onEnter does that. rng_ is left as it is, so a second run does not repeat the
    // first.
    if (isRunning()) scheduleUpdate();
    markSceneChanged();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    if (!isFinished()) scheduleUpdate();
}

void ParticleSystem::onExit() {
    // The scheduler does not retain what it updates; stop before the node can go away.
    unscheduleUpdate();
    Node::onExit();
}

// Each random call advances rng_: adding, dropping or reordering one changes what later particles
// look like for a given seed.
void ParticleSystem::emitParticle() {
    const ParticleDefinition& d = definition_;
    Particle p;
    const float life = std::max(0.0f, d.life + d.lifeVariance * randomMinus1To1());
    p.timeToLive = life;
    // Changes are stored per second: alpha going from 1 to 0 over 2 s gives -0.5. A life of 0 gets
    // a rate of 0 instead of a division by zero, and update removes that particle in the call that
    // emitted it.
    const float perSecond = life > 0 ? 1.0f / life : 0.0f;

    p.origin = getPosition();
    p.offset = {d.positionVarianceX * randomMinus1To1(), d.positionVarianceY * randomMinus1To1()};

    const float speed = d.speed + d.speedVariance * randomMinus1To1();
    const float angle = (d.angle + d.angleVariance * randomMinus1To1()) * kRadPerDeg;
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.radialAcceleration = d.radialAcceleration + d.radialAccelerationVariance * randomMinus1To1();
    p.tangentialAcceleration = d.tangentialAcceleration + d.tangentialAccelerationVariance * randomMinus1To1();

    const float start[4] = {d.startColor.r, d.startColor.g, d.startColor.b, d.startColor.a};
    const float startVar[4] = {d.startColorVariance.r, d.startColorVariance.g, d.startColorVariance.b,
                               d.startColorVariance.a};
    const float end[4] = {d.endColor.r, d.endColor.g, d.endColor.b, d.endColor.a};
    const float endVar[4] = {d.endColorVariance.r, d.endColorVariance.g, d.endColorVariance.b,
                             d.endColorVariance.a};
    for (int i = 0; i < 4; ++i) {
        p.color[i] = clamp01(start[i] + startVar[i] * randomMinus1To1());
        const float last = clamp01(end[i] + endVar[i] * randomMinus1To1());
        p.deltaColor[i] = (last - p.color[i]) * perSecond;
    }

    p.size = std::max(0.0f, d.startSize + d.startSizeVariance * randomMinus1To1());
    // A negative endSize keeps the birth size for the whole life, and then no random number is
    // drawn.
    const float endSize = d.endSize < 0 ? p.size : std::max(0.0f, d.endSize + d.endSizeVariance * randomMinus1To1());
    p.deltaSize = (endSize - p.size) * perSecond;

    p.rotation = d.startSpin + d.startSpinVariance * randomMinus1To1();
    const float endSpin = d.endSpin + d.endSpinVariance * randomMinus1To1();
    p.deltaRotation = (endSpin - p.rotation) * perSecond;

    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (!(dt > 0)) return;
    const std::size_t total = static_cast<std::size_t>(definition_.totalParticles);
    const std::size_t before = particles_.size();

    if (active_) {
        // Time is not saved up while the system is full; otherwise a long wait would end in a
        // burst once particles died.
        if (particles_.size() < total) emitCounter_ += dt;
        // The remainder carries over, so the rate holds at uneven frame lengths: with an interval
        // of 0.1 and a counter of 0.25, two are born and 0.05 stays.
        while (particles_.size() < total && emitCounter_ > emissionInterval_) {
            emitParticle();
            emitCounter_ -= emissionInterval_;
        }
        elapsed_ += dt;
        if (definition_.duration != -1.0f && definition_.duration < elapsed_) stopSystem();
    }

    const Vec2 gravity(definition_.gravityX, definition_.gravityY);
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Order does not matter to the look; swapping keeps removal O(1).
            p = particles_.back();
            particles_.pop_back();
            // i stays put, because the particle moved into this slot has not been updated yet. p
            // may have referred to the popped element, so it must not be used from here on.
            continue;
        }
        Vec2 radial;
        const float length = p.offset.length();
        // A particle exactly at its origin has no direction outwards; dividing by its length of 0
        // would put NaN into its velocity for good.
        if (length > 0) radial = p.offset / length;
        const Vec2 tangential(-radial.y, radial.x);
        const Vec2 acceleration = gravity + radial * p.radialAcceleration + tangential * p.tangentialAcceleration;
        p.velocity += acceleration * dt;
        // Uses the velocity just changed: from rest, with an acceleration of -100 and dt 0.1,
        // velocity becomes -10 and the offset moves by -1 in this step.
        p.offset += p.velocity * dt;
        for (int c = 0; c < 4; ++c) p.color[c] += p.deltaColor[c] * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // The count is compared too: the step in which the last particle dies leaves an empty list but
    // still has to be redrawn.
    if (!particles_.empty() || particles_.size() != before) markSceneChanged();

    if (isFinished()) {
        if (autoRemoveOnFinish_ && getParent()) {
            removeFromParentAndCleanup(true);  // the scheduler keeps this node alive until we return
        } else {
            unscheduleUpdate();
        }
    }
}

void ParticleSystem::draw(Renderer& renderer, const Transform2D& transform, std::uint8_t displayedOpacity) {
    if (particles_.empty() || displayedOpacity == 0) return;
    // Particles live in the parent's space: undo the node's own transform.
    const Transform2D toTarget = transform * getNodeToParentTransform().inverse();
    const Color3B tint = getColor();
    const float opacity = displayedOpacity / 255.0f;
    const BlendMode blend = definition_.additive ? BlendMode::ADDITIVE : BlendMode::ALPHA;
    const Rect uv(0, 0, 1, 1);
    for (const Particle& p : particles_) {
        const float alpha = p.color[3] * opacity;
        if (p.size <= 0 || alpha <= 0) continue;
        const Vec2 at = p.position();
        Transform2D local = Transform2D::translation(at.x, at.y);
        if (p.rotation != 0) {
            const float r = p.rotation * kRadPerDeg;
            const float cosR = std::cos(r), sinR = std::sin(r);
            // Only the turning part is replaced. The translation stays, so the quad, centred on 0,
            // turns about the particle's position.
            local.a = cosR;
            local.b = -sinR;
            local.c = sinR;
            local.d = cosR;
        }
        const Color4B color(toByte(p.color[0] * tint.r / 255.0f), toByte(p.color[1] * tint.g / 255.0f),
                            toByte(p.color[2] * tint.b / 255.0f), toByte(alpha));
        const float half = p.size / 2;
        renderer.drawQuad(texture_, toTarget * local, Rect(-half, -half, p.size, p.size), uv, color, blend);
    }
}

}  // namespace felt
