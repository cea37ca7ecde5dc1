// The engine's shared random engine, for effects whose exact values do not matter to the rules (the
// horizontal kick of a falling card, say). Seeded from the platform's random device; tests and
// replays seed it to make a run repeat itself. Game thread only.
#pragma once

#include <cstdint>
#include <random>

namespace felt::random {

std::mt19937& sharedEngine();
void seedSharedEngine(std::uint32_t seed);

// A whole number drawn uniformly from [low, high] by the shared engine.
int uniformInt(int low, int high);

}  // namespace felt::random
