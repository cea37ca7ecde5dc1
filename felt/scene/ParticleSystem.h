// A node that emits and draws particles as described by a ParticleDefinition (a property-list file).
//
// Emission starts when the node enters the running scene and lasts the definition's duration (or
// for ever for -1). Particles are born at the node's position and move in its parent's space, so
// they stay where they were born when the emitter moves; the node's own rotation and scale do not
// apply to them. The random draws come from the system's seed: the same seed and the same frames
// give the same particles.
//
// Ownership: the system retains its texture. With auto-remove on, it removes itself from its parent
// (with clean-up) in the frame after emission ended and its last particle died.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "felt/base/Ref.h"
#include "felt/scene/Node.h"
#include "felt/scene/ParticleDefinition.h"

namespace felt {

class Texture;

class ParticleSystem : public Node {
public:
    // One living particle; positions are in the emitter's parent's space.
    struct Particle {
        Vec2 origin;    // emitter position at birth, parent space
        Vec2 offset;    // from the origin, points
        Vec2 velocity;  // points per second
        float radialAcceleration, tangentialAcceleration;
        float color[4], deltaColor[4];  // RGBA 0..1, change per second
        float size, deltaSize;          // points
        float rotation, deltaRotation;  // degrees clockwise
        float timeToLive;               // seconds
        Vec2 position() const { return origin + offset; }
    };

    // The system of a definition file (asset name or absolute path); nullptr when the file is
    // missing, not a readable property list, or not a valid definition.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithDefinition(const ParticleDefinition& definition);
    ~ParticleSystem() override;

    bool initWithFile(const std::string& plistFile);
    bool initWithDefinition(const ParticleDefinition& definition);

    void setAutoRemoveOnFinish(bool autoRemove) { autoRemoveOnFinish_ = autoRemove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }

    // Restarts the random sequence; systems made one after another get different seeds by default.
    void setSeed(std::uint32_t seed) { rng_ = seed ? seed : 1; }

    // Emitting now (false once the duration has passed or after stopSystem).
    bool isActive() const { return active_; }
    // Stops emitting; living particles play out.
    void stopSystem();
    // Kills every particle and starts emitting again from the beginning.
    void resetSystem();
    // Emission ended and no particle is left.
    bool isFinished() const { return !active_ && particles_.empty(); }

    std::size_t getParticleCount() const { return particles_.size(); }
    const std::vector<Particle>& getParticles() const { return particles_; }
    const ParticleDefinition& getDefinition() const { return definition_; }
    Texture* getTexture() const { return texture_; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const Transform2D& transform, std::uint8_t displayedOpacity) override;

protected:
    ParticleSystem() = default;

private:
    float random01();
    float randomMinus1To1() { return random01() * 2 - 1; }
    void emitParticle();

    ParticleDefinition definition_;
    Texture* texture_ = nullptr;  // retained; null draws plain squares
    std::vector<Particle> particles_;
    float emissionInterval_ = 0;  // seconds between births
    float emitCounter_ = 0;
    float elapsed_ = 0;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    std::uint32_t rng_ = 1;
};

}  // namespace felt
