/*
 * Keeps one generator state for the process, so all callers share one sequence and setting the
 * seed restarts it.
 */
#include "runtime/random.h"

namespace vexa {

namespace {
LinearCongruential visualRandom;
}

void setRandomSeed(std::uint32_t seed) { visualRandom.state = seed; }
int nextRandom() { return visualRandom.next(); }
float randomUnit() { return static_cast<float>(nextRandom()) / 32767.0f; }
float randomRange(float a, float b) { return a + (b - a) * randomUnit(); }

}  // namespace vexa
