// The particle effect shown when a card is removed: one definition file for the whole game, chosen in
// the theme dialog. Game thread only.
#pragma once

#include <string>

namespace felt {
class ParticleSystem;
}

class ParticleUtil {
public:
    // The effect's definition file ("particle_texture1.plist" ...), empty for no effect.
    static std::string sPath;

    static void setPath(const std::string& path) { sPath = path; }
    // A new autoreleased particle system of sPath that removes itself when its emission has finished;
    // nullptr when no effect is chosen or the file cannot be read.
    static felt::ParticleSystem* get();
};
