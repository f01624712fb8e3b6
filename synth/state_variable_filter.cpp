/*
 * Filters one sample per process() call, using coefficients from setup() and carrying low and band
 * over between calls.
 */
#include "synth/state_variable_filter.h"

#include <cmath>

namespace vexa::synth {

void StateVariableFilter::setup(float cutoff, float resonance) {
    f = std::sin(cutoff * 3.5618967e-5f) + 1e-24f;  // pi / 88200, twice the sample rate
    q = (1.0f - resonance) + 1e-24f;
}

float StateVariableFilter::process(float x, int mode) {
    if (mode == 0) return x;
    // Order matters: low takes the previous call's band, high the new low, and band the new high.
    low = low + f * band + 1e-24f;
    high = q * (x + 1e-24f) - low - q * band + 1e-24f;
    band = band + f * high + 1e-24f;
    notch = high + low + 1e-24f;
    switch (mode) {
    case 1: return low;
    case 2: return high;
    case 3: return band;
    case 4: return notch;
    default: return 0.0f;  // modes above 4 select no output
    }
}

}  // namespace vexa::synth
