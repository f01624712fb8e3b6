/*
 * Each frame reads a channel's ring slot as the output, low-passes that value into the channel's
 * memory, and overwrites the slot with the input plus the memory times the feedback.
 */
#include "synth/devices/comb_filter.h"

#include "synth/audio_format.h"

namespace vexa::synth {

CombFilter::CombFilter(const DeviceInit& init)
    : Device(init, columnCount), lines_(2 * static_cast<std::size_t>(kDelayLineFrames), 0.0f) {
    // The pointers stay valid because lines_ is never resized; clearSignalState fills it in place.
    channels_[0].line = lines_.data();
    channels_[1].line = lines_.data() + kDelayLineFrames;
}

int CombFilter::render(float* buffer, int frames, float scale) {
    damping_ = params_[damping] / 255.0f;
    feedback_ = params_[feedback] / 255.0f;
    // Byte 0 gives one frame, so the modulo below never divides by zero; byte 255 gives 2041.
    const int delay = params_[length] * 8 + 1;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            Channel& ch = channels_[c];
            float& sample = buffer[2 * i + c];
            const float x = sample / scale;
            const float out = ch.line[ch.position];
            ch.memory = (1.0f - damping_) * out + damping_ * ch.memory;
            ch.line[ch.position] = x + feedback_ * ch.memory + 1e-24f;
            // A position left beyond a shortened length is read once more, then wraps.
            ch.position = (ch.position + 1) % delay;
            sample = out * scale;
        }
    }
    return 1;
}

std::unique_ptr<Device> makeCombFilter(const DeviceInit& init) { return std::make_unique<CombFilter>(init); }

}  // namespace vexa::synth
