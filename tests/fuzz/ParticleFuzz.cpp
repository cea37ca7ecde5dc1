// The particle-definition reader as the game uses it: a file becomes a system (or nothing), the
// definition it holds writes a map that reads back into the same definition, and the system emits,
// moves and draws for two seconds whatever the values.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "felt/backend/HeadlessView.h"
#include "felt/io/Plist.h"
#include "felt/scene/ParticleDefinition.h"
#include "felt/scene/ParticleSystem.h"
#include "felt/scene/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::writableDir() + "particle.plist";
    fuzz::writeFile(path, fuzz::text(data, size));

    felt::VariantMap map;
    const bool complete = felt::plist::parse(fuzz::text(data, size), map);
    felt::ParticleDefinition definition;
    const bool valid = complete && felt::ParticleDefinition::fromMap(map, definition);

    fuzz::HeadlessDirector director;
    felt::ParticleSystem* system = felt::ParticleSystem::create(path);
    FUZZ_CHECK((system != nullptr) == valid);
    if (!system) return 0;

    felt::ParticleDefinition again;
    FUZZ_CHECK(felt::ParticleDefinition::fromMap(definition.toMap(), again));
    FUZZ_CHECK(felt::plist::write(again.toMap()) == felt::plist::write(definition.toMap()));

    felt::Scene* scene = felt::Scene::create();
    FUZZ_CHECK(scene != nullptr);
    system->setPosition({320, 480});
    scene->addChild(system);
    director->runScene(scene);
    for (int second = 0; second < 2; ++second) {
        director.frames(60);
        FUZZ_CHECK(system->getParticleCount() <= static_cast<std::size_t>(definition.totalParticles));
        static_cast<felt::HeadlessView*>(director->getView())->capture();
    }
    return 0;
}
