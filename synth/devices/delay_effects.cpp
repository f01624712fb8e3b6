/*
 * Runs two delay-line effects that overwrite interleaved stereo blocks in place. Both fetch their
 * parameter bytes once per block, then take the old sample out of the line before the new one goes
 * in, and carry the line position over to the next block. The echo has a line per channel, while
 * the modulated delay has one line whose read point swings with a sine.
 */
#include "synth/devices/delay_effects.h"

#include <cmath>

#include "synth/audio_format.h"
#include "synth/numeric.h"

namespace vexa::synth {

// ---- type 5 ----

Echo::Echo(const DeviceInit& init) : Device(init, columnCount) {
    for (Line& l : lines_) l.samples.assign(kDelayLineFrames, 0.0f);
}

int Echo::render(float* buffer, int frames, float) {
    for (int c = 0; c < 2; ++c) {
        // Adding c selects the channel, so each right column must directly follow its left one in
        // the column list.
        const float dry = params_[Echo::leftDry + c] / 255.0f;
        const float wet = params_[Echo::leftWet + c] / 255.0f;
        const float feedback = params_[Echo::leftFeedback + c] / 255.0f;
        const int time = params_[Echo::leftTime + c] * 340;
        const int length = time < 1 ? 1 : time;  // 255 x 340 = 86700 fits the line
        Line& l = lines_[c];
        float* samples = l.samples.data();
        int pos = l.position;
        for (int n = 0; n < frames; ++n) {
            float& x = buffer[2 * n + c];
            const float d = samples[pos];
            const float in = x;
            x = dry * in + wet * d + 1e-24f;
            samples[pos] = feedback * d + in;
            samples[pos] = samples[pos] + 1e-24f;
            // After the delay time is shortened, a position beyond the new length serves one more
            // frame before the modulo brings it into range.
            pos = (pos + 1) % length;
        }
        l.position = pos;
    }
    return 1;
}

// ---- type 8 ----

ModulatedDelay::ModulatedDelay(const DeviceInit& init) : Device(init, columnCount), line_(kDelayLineFrames, 0.0f) {}

int ModulatedDelay::render(float* buffer, int frames, float scale) {
    // Radians per frame: rate 255 gives 10 cycles in 44100 frames.
    const float omega = static_cast<float>(params_[rate] / 25.5 * 2.0 * static_cast<double>(3.14159f) / 44100.0);
    const double depth = params_[ModulatedDelay::depth];
    const int mode = params_[ModulatedDelay::mode];
    constexpr int kLength = kDelayLineFrames;
    for (int n = 0; n < frames; ++n) {
        const double m = std::sin(static_cast<double>(static_cast<float>(time_)) * omega);
        // m + 1.1 runs from 0.1 to 2.1, so depth 100 sweeps the delay between 10 and 210 frames.
        const float d = static_cast<float>((m + 1.1) * depth);
        const int k = truncToInt(d);
        const float frac = d - static_cast<float>(k);
        // The read positions are formed in floating point and truncated: a fractional delay
        // reads one and two frames further back than its whole part.
        const float a = line_[truncToInt(position_ - static_cast<double>(d) + kLength) % kLength];
        // Adding the line length before truncating keeps the index from going negative when the
        // delay reaches back past slot 0.
        const float b = line_[truncToInt(position_ - static_cast<double>(d) - 1.0 + kLength) % kLength];
        const float w = a * (1.0f - frac) + b * frac + 1e-24f;
        // The left input must be stored before the channel loop overwrites it.
        line_[position_] = buffer[2 * n];
        if (++position_ == kLength) position_ = 0;
        for (int c = 0; c < 2; ++c) {
            float& x = buffer[2 * n + c];
            switch (mode) {
            case 0: x = w; break;
            case 1: x = x + w; break;
            case 2: x = x - w; break;
            case 3: x = w - x; break;
            case 4: x = (x / scale) * (w / scale) * scale; break;
            default: break;  // 5 and above: the input passes, the line still runs
            }
        }
        time_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(time_) + 1u);  // 32-bit wrap
    }
    return 1;
}

std::unique_ptr<Device> makeEcho(const DeviceInit& init) { return std::make_unique<Echo>(init); }
std::unique_ptr<Device> makeModulatedDelay(const DeviceInit& init) { return std::make_unique<ModulatedDelay>(init); }

}  // namespace vexa::synth
