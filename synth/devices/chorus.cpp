#include "synth/devices/chorus.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "synth/audio_format.h"
#include "synth/numeric.h"

namespace vexa::synth {

Chorus::Chorus(const DeviceInit& init) : Device(init, kChorusParamCount) {
    for (auto& tap : taps_)
        for (TapLine& t : tap) t.line.assign(kDelayLineFrames, 0.0f);
}

int Chorus::render(float* buffer, int frames, float) {
    // The two channels have lines of their own: one after the other gives what interleaved
    // samples would.
    for (int c = 0; c < 2; ++c) renderChannel(c, buffer + c, buffer + c, 2, frames);
    return 1;
}

void Chorus::prepareParts() {
    for (auto& channel : channelOutput_) channel.assign(kMaxBlockFrames, 0.0f);
}

int Chorus::parallelParts() const { return channelOutput_[0].empty() ? 0 : 2; }

// Part c reads its channel from the block's buffer and writes a buffer of its own: the
// two never write the same memory.
void Chorus::renderPart(int c, const float* buffer, int frames, float) {
    renderChannel(c, buffer + c, channelOutput_[c].data(), 1, frames);
}

int Chorus::finishParts(float* buffer, int frames) {
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < frames; ++n) buffer[2 * n + c] = channelOutput_[c][n];
    return 1;
}

// One channel's samples, read from in[n x inStride] and written to out[n x outStride] (the
// same place for an in-place render).
void Chorus::renderChannel(int c, const float* in, float* out, int outStride, int frames) {
    const float dry = params_[kChorusDry] / 255.0f;
    const float wet = params_[kChorusWet] / 255.0f;
    const float delay = params_[kChorusDelay] / 255.0f;
    const float depth = params_[kChorusDepth] / 255.0f;
    const float feedback = params_[kChorusFeedback] / 255.0f;
    const float rate = params_[kChorusRate] / 255.0f / 44100.0f * 10.0f;
    const float spread = (params_[kChorusSpread] - 1) / 255.0f * 3.14f * 0.5f;
    const int taps = params_[kChorusTaps] > kChorusMaxTaps ? kChorusMaxTaps : params_[kChorusTaps];
    constexpr std::uint32_t kLength = kDelayLineFrames;

    std::array<float, kChorusMaxTaps> base{};
    for (int j = 0; j < taps; ++j) base[j] = (delay - j / 100.0f) * 14112.0f;  // tap j: j x 141.12 frames shorter

    const double offset = c == 1 ? spread : 0.0;
    for (int n = 0; n < frames; ++n) {
        const float x = in[2 * n];
        float sum = 0.0f;
        // The lines of a channel usually share one phase (they advance alike): one sine serves them.
        double sinePhase = std::numeric_limits<double>::quiet_NaN(), sine = 0.0;
        for (int j = 0; j < taps; ++j) {
            TapLine& t = taps_[j][c];
            t.phase += rate;
            if (t.phase != sinePhase) {
                sinePhase = t.phase;
                sine = std::sin(t.phase + offset);
            }
            const float d = static_cast<float>(sine * (static_cast<double>(base[j]) * depth) + 1.0 + base[j]);
            const int k = floorToInt(d);
            // A negative delay reads ahead of the write position: material up to two seconds old.
            const std::uint32_t from = static_cast<std::uint32_t>(t.position) - static_cast<std::uint32_t>(k) + kLength;
            const float a = t.line[from % kLength];
            const float b = t.line[(from + 1) % kLength];
            const float y = a + (b - a) * (d - static_cast<float>(k));
            const float out1 = y * wet + x * dry;
            t.line[t.position] = out1 * feedback + x;
            if (++t.position == kDelayLineFrames) t.position = 0;
            sum += out1;
        }
        out[n * outStride] = sum;
    }
}

std::unique_ptr<Device> makeChorus(const DeviceInit& init) { return std::make_unique<Chorus>(init); }

}  // namespace vexa::synth
