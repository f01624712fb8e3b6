#include "synth/devices/comb_reverb.h"

#include <bit>

#include "synth/audio_format.h"

namespace vexa::synth {

namespace {

// Exponent all ones and the top mantissa bit set, either sign.
bool isQuietNaN(float x) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    return (bits & 0x7FC00000u) == 0x7FC00000u;
}

}  // namespace

CombReverb::CombReverb(const DeviceInit& init)
    : Device(init, columnCount), lines_(static_cast<std::size_t>(kCombCount) * kDelayLineFrames, 0.0f) {}

// The combs of one side of one frame, four at a time (each lane the arithmetic of one comb:
// y = in (1 - damping) + d damping, the line gets feedback d + in, each with a tiny offset
// that keeps denormals away), their outputs added in comb order.
float CombReverb::combs(float x) {
    typedef float V4f __attribute__((vector_size(16)));
    const float in = x + 1e-24f;
    const float kept = in * (1.0f - damping_);
    float sum = 0.0f;
    for (int k0 = 0; k0 < kCombCount; k0 += 4) {
        float* at[4];
        V4f d;
        for (int i = 0; i < 4; ++i) {
            at[i] = lines_.data() + static_cast<std::size_t>(k0 + i) * kDelayLineFrames + positions_[k0 + i];
            d[i] = *at[i];
        }
        const V4f y = kept + d * damping_ + 1e-24f;
        V4f written = feedback_ * d + in;
        written = written + 1e-24f;
        for (int i = 0; i < 4; ++i) {
            *at[i] = written[i];
            if (++positions_[k0 + i] >= kCombLengths[k0 + i]) positions_[k0 + i] = 0;
            sum += y[i];
        }
    }
    return sum;
}

int CombReverb::render(float* buffer, int frames, float) {
    dry_ = params_[dry] / 255.0f;
    wet_ = params_[wet] / 255.0f;
    feedback_ = params_[room] / 255.0f * 0.25f + 0.73f;
    damping_ = params_[damping] / 255.0f;
    for (int i = 0; i < frames; ++i) {
        float& left = buffer[2 * i];
        float& right = buffer[2 * i + 1];
        if (isQuietNaN(left)) left = 0.0f;
        if (isQuietNaN(right)) right = 0.0f;
        // Each comb takes the left sample, then the right one: one side after the other is the
        // same, the combs having lines of their own.
        const float sumLeft = combs(left);
        const float sumRight = combs(right);
        left = (sumLeft + 1e-24f) * wet_ + left * dry_;
        right = (sumRight + 1e-24f) * wet_ + right * dry_;
    }
    return 1;
}

std::unique_ptr<Device> makeCombReverb(const DeviceInit& init) { return std::make_unique<CombReverb>(init); }

}  // namespace vexa::synth
