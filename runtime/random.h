#pragma once
// The visual pseudo-random generator of the main thread. The synthesizer has its own.
#include <cstdint>

namespace vexa {

// One linear congruential step: state * 214013 + 2531011, result (state >> 16) & 0x7FFF.
struct LinearCongruential {
    std::uint32_t state = 1;
    int next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

void setRandomSeed(std::uint32_t seed);
int nextRandom();    // 0..32767
float randomUnit();  // nextRandom() / 32767, 0..1 inclusive
float randomRange(float a, float b);

}  // namespace vexa
