/*
 * Keeps one generator, created and seeded on first use, which uniformInt advances; low must not
 * exceed high.
 */
#include "felt/base/Random.h"

namespace felt::random {

std::mt19937& sharedEngine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

void seedSharedEngine(std::uint32_t seed) { sharedEngine().seed(seed); }

int uniformInt(int low, int high) { return std::uniform_int_distribution<int>(low, high)(sharedEngine()); }

}  // namespace felt::random
