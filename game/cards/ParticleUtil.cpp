/*
 * Creates a separate particle system for each call while a path is set, so removal effects can
 * overlap.
 */
#include "cards/ParticleUtil.h"

#include "felt/scene/ParticleSystem.h"

std::string ParticleUtil::sPath;

felt::ParticleSystem* ParticleUtil::get() {
    if (sPath.empty()) return nullptr;
    felt::ParticleSystem* particles = felt::ParticleSystem::create(sPath);
    if (particles) particles->setAutoRemoveOnFinish(true);
    return particles;
}
