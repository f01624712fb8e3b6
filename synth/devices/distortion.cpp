/*
 * Each render walks the interleaved buffer as 2 x frames independent samples, so nothing passes
 * between samples or blocks. Parameter bytes become gains and limits once per call. Samples are
 * divided by scale before shaping because the limits and thresholds, at most 1, refer to the
 * normalised signal.
 */
#include "synth/devices/distortion.h"

#include <cmath>

namespace vexa::synth {

int Clipper::render(float* buffer, int frames, float scale) {
    // The gain runs from 1 at drive 0 to 11 at 255.
    const float gain = params_[drive] / 25.5f + 1.0f;
    const float limit = params_[level] / 255.0f;
    for (int i = 0; i < 2 * frames; ++i) {
        float x = buffer[i] / scale * gain;
        if (x > limit) x = limit;
        if (x < -limit) x = -limit;
        buffer[i] = x * scale;
    }
    return 1;
}

int Compressor::render(float* buffer, int frames, float scale) {
    const float t = params_[threshold] / 255.0f;
    const float r = params_[ratio] == 0 ? 1.0f : static_cast<float>(params_[ratio]);
    const float g = params_[gain] / 255.0f * 20.0f;
    for (int i = 0; i < 2 * frames; ++i) {
        const float c = buffer[i] / scale;
        float m = std::fabs(c);
        // With t = 0.5 and r = 4, a magnitude of 0.9 becomes 0.5 + 0.4 / 4 = 0.6.
        if (m > t) m = t + (m - t) / r;
        const float sign = c < 0.0f ? -1.0f : 1.0f;
        buffer[i] = m * g * sign * scale;
    }
    return 1;
}

int Wavefolder::render(float* buffer, int frames, float scale) {
    const float gain = params_[drive] / 2.55f + 1.0f;
    const float t = params_[threshold] / 255.0f;
    const float f = params_[fold] / 255.0f;
    const float period = 2.0f * t;
    for (int i = 0; i < 2 * frames; ++i) {
        float x = buffer[i] / scale * gain;
        if (t == 0.0f) {
            if (x > 0.0f || x < 0.0f) x = 0.0f;  // the fold's limit at threshold 0
        } else if (x > t) {
            // Just above t the result is close to t, so the curve has no jump there. With t = 0.5,
            // f = 1 and x = 0.8 it is |0.3 - 0.5| = 0.2.
            x = std::fabs(f * std::fmod(f * (x - t), period) - t);
        } else if (x < -t) {
            x = -std::fabs(f * std::fmod(f * (-x - t), period) - t);
        }
        buffer[i] = x * scale;
    }
    return 1;
}

std::unique_ptr<Device> makeClipper(const DeviceInit& init) { return std::make_unique<Clipper>(init); }
std::unique_ptr<Device> makeCompressor(const DeviceInit& init) { return std::make_unique<Compressor>(init); }
std::unique_ptr<Device> makeWavefolder(const DeviceInit& init) { return std::make_unique<Wavefolder>(init); }

}  // namespace vexa::synth
