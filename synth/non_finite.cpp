/*
 * Checks a sample buffer in a read-only pass and starts a second, writing pass only when that
 * finds an infinity or NaN.
 */
#include "synth/non_finite.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace vexa::synth {

bool clearNonFinite(float* samples, int count) {
    // The scan for an all-ones exponent, eight samples at a time in integer vectors.
    typedef std::uint32_t U4 __attribute__((vector_size(16)));
    constexpr std::uint32_t kExponent = 0x7F800000u;
    U4 any4{};
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        U4 a, b;
        // Copying through memcpy lets samples have any float alignment.
        std::memcpy(&a, samples + i, sizeof a);
        std::memcpy(&b, samples + i + 4, sizeof b);
        any4 |= reinterpret_cast<U4>((a & kExponent) == kExponent) | reinterpret_cast<U4>((b & kExponent) == kExponent);
    }
    bool any = (any4[0] | any4[1] | any4[2] | any4[3]) != 0;
    // Takes the up to seven samples left over: with count 20, indices 16 to 19.
    for (; i < count; ++i) any |= !std::isfinite(samples[i]);
    if (!any) return false;
    // Starts again from 0 because any4 merges the lanes and keeps no positions.
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(samples[i])) samples[i] = 0.0f;
    return true;
}

}  // namespace vexa::synth
