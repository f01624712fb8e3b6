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

float CombReverb::comb(int k, float x) {
    float* line = lines_.data() + static_cast<std::size_t>(k) * kDelayLineFrames;
    int& pos = positions_[k];
    const float in = x + 1e-24f;
    const float d = line[pos];
    const float y = in * (1.0f - damping_) + d * damping_ + 1e-24f;
    line[pos] = feedback_ * d + in;
    line[pos] = line[pos] + 1e-24f;
    if (++pos >= kCombLengths[k]) pos = 0;
    return y;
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
        float sumLeft = 0.0f;
        float sumRight = 0.0f;
        for (int k = 0; k < kCombCount; ++k) {
            sumLeft += comb(k, left);
            sumRight += comb(k, right);
        }
        left = (sumLeft + 1e-24f) * wet_ + left * dry_;
        right = (sumRight + 1e-24f) * wet_ + right * dry_;
    }
    return 1;
}

std::unique_ptr<Device> makeCombReverb(const DeviceInit& init) { return std::make_unique<CombReverb>(init); }

}  // namespace vexa::synth
