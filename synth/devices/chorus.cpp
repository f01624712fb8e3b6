#include "synth/devices/chorus.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "synth/audio_format.h"
#include "synth/devices/unison_vector_math.h"
#include "synth/numeric.h"

namespace vexa::synth {

Chorus::Chorus(const DeviceInit& init) : Device(init, columnCount) {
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

namespace {

using V2d = Lanes<2>::D;
using V2f = Lanes<2>::F;

// Frames per chunk: the sines and delays of a chunk are worked out ahead of the lines.
constexpr int kChunk = 256;

// The tap's phase before each frame's sine (the phase moves on by `rate` first) and the
// sine's argument; returns the phase after the chunk.
double chunkPhases(double phase, float rate, double offset, int frames, double* argument) {
    for (int n = 0; n < frames; ++n) {
        phase += rate;
        argument[n] = phase + offset;
    }
    return phase;
}

// The sines of the arguments by the oscillators' double-precision kernel, two at a time (an
// odd last one pairs with itself, filling value[frames]); NaN where the argument is beyond the kernel's range, so
// that every delay made from it goes to std::sin.
void chunkSines(const double* argument, int frames, double* value) {
    for (int n = 0; n < frames; n += 2) {
        const double x0 = argument[n];
        const double x1 = n + 1 < frames ? argument[n + 1] : x0;
        const V2d v = sineKernel<2>(V2d{x0, x1});
        const bool in0 = x0 > -kSineRange && x0 < kSineRange;
        const bool in1 = x1 > -kSineRange && x1 < kSineRange;
        value[n] = in0 ? v[0] : std::numeric_limits<double>::quiet_NaN();
        value[n + 1] = in1 ? v[1] : std::numeric_limits<double>::quiet_NaN();
    }
}

// The delay of one frame as the plain formula gives it with std::sin.
inline float exactDelay(double argument, double scale, float base) {
    return static_cast<float>(std::sin(argument) * scale + 1.0 + base);
}

// The delays of a tap: (float)(sin x * scale + 1 + base). The kernel's value is within 1e-15
// of std::sin's, and the formula never decreases or never increases with the sine, so where
// the values 1e-15 either side give the same float, std::sin's value gives it too; elsewhere
// (about once in 10^6 frames, or a sine beyond the kernel's range) std::sin decides.
void chunkDelays(const double* argument, const double* value, double scale, float base, int frames, float* delay) {
    const double shift = 1.0 + static_cast<double>(base);
    for (int n = 0; n < frames; n += 2) {
        V2d v;
        std::memcpy(&v, value + n, sizeof v);
        const V2f low = __builtin_convertvector((v - 1e-15) * scale + shift, V2f);
        const V2f high = __builtin_convertvector((v + 1e-15) * scale + shift, V2f);
        for (int k = 0; k < 2 && n + k < frames; ++k)
            delay[n + k] = low[k] == high[k] ? low[k] : exactDelay(argument[n + k], scale, base);
    }
}

// i % kDelayLineFrames, by subtractions for the indices a delay of at most two line lengths
// gives.
inline std::uint32_t wrap(std::uint32_t i) {
    constexpr std::uint32_t kLength = kDelayLineFrames;
    if (i >= 3 * kLength) [[unlikely]]
        return i % kLength;
    i = i >= 2 * kLength ? i - 2 * kLength : i;
    return i >= kLength ? i - kLength : i;
}

struct TapGains {
    float wet, dry, feedback;
};

// One frame of a tap: reads the line `d` frames back (between two samples), writes the
// input with the feedback, adds the tap's output to `sum`.
inline void tapFrame(const TapGains& g, float x, float d, float* line, int position, float& sum) {
    constexpr std::uint32_t kLength = kDelayLineFrames;
    const int k = floorToInt(d);
    // A negative delay reads ahead of the write position: material up to two seconds old.
    const std::uint32_t from = static_cast<std::uint32_t>(position) - static_cast<std::uint32_t>(k) + kLength;
    const float a = line[wrap(from)];
    const float b = line[wrap(from + 1)];
    const float y = a + (b - a) * (d - static_cast<float>(k));
    const float out1 = y * g.wet + x * g.dry;
    line[position] = out1 * g.feedback + x;
    sum += out1;
}

// A tap over `frames` frames of input x[2n]; returns the write position after them. Four
// frames go at once where none of them reads what another of the four writes (no delay of
// 1 to 4 frames) and the four writes do not wrap round the line: then reading all four first
// is what reading each before the next write gives. Each lane does the one-frame arithmetic
// (floor exact: a float's whole part is a float).
int tapChunk(const TapGains& g, const float* x, const float* delay, int frames, float* line, int position, float* sum) {
    typedef float V4f __attribute__((vector_size(16)));
    typedef int V4i __attribute__((vector_size(16)));
    int n = 0;
    for (; n + 4 <= frames; n += 4) {
        V4f d;
        std::memcpy(&d, delay + n, sizeof d);
        // Delays within +-80000 frames (the chorus's reach up to 28225): no other multiple of
        // the line length lands a read on a write of the four either.
        const bool inRange = d[0] > -8.0e4f && d[0] < 8.0e4f && d[1] > -8.0e4f && d[1] < 8.0e4f && d[2] > -8.0e4f &&
                             d[2] < 8.0e4f && d[3] > -8.0e4f && d[3] < 8.0e4f;
        bool together = inRange && position + 4 <= kDelayLineFrames;
        V4i k{};
        if (together) {
            // floor: truncate, then step down where that went up (exact below 2^31)
            const V4i t = __builtin_convertvector(d, V4i);
            k = t + (__builtin_convertvector(t, V4f) > d);
            for (int i = 0; i < 4; ++i) together &= !(k[i] >= 1 && k[i] <= 4);
        }
        if (!together) {
            for (int i = 0; i < 4; ++i) {
                tapFrame(g, x[2 * (n + i)], d[i], line, position, sum[n + i]);
                if (++position == kDelayLineFrames) position = 0;
            }
            continue;
        }
        V4f a, b;
        const V4f in = {x[2 * n], x[2 * n + 2], x[2 * n + 4], x[2 * n + 6]};
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t from = static_cast<std::uint32_t>(position + i) - static_cast<std::uint32_t>(k[i]) +
                                       static_cast<std::uint32_t>(kDelayLineFrames);
            a[i] = line[wrap(from)];
            b[i] = line[wrap(from + 1)];
        }
        const V4f y = a + (b - a) * (d - __builtin_convertvector(k, V4f));
        const V4f out1 = y * g.wet + in * g.dry;
        const V4f written = out1 * g.feedback + in;
        std::memcpy(line + position, &written, sizeof written);
        V4f s;
        std::memcpy(&s, sum + n, sizeof s);
        s += out1;
        std::memcpy(sum + n, &s, sizeof s);
        position += 4;
        if (position == kDelayLineFrames) position = 0;
    }
    for (; n < frames; ++n) {
        tapFrame(g, x[2 * n], delay[n], line, position, sum[n]);
        if (++position == kDelayLineFrames) position = 0;
    }
    return position;
}

}  // namespace

// One channel's samples, read from in[n x 2] and written to out[n x outStride] (the same
// place for an in-place render). The taps have lines of their own, so a chunk is worked tap
// by tap, the outputs added in tap order as frame by frame; the chunk's output is written
// once every tap has read its input.
void Chorus::renderChannel(int c, const float* in, float* out, int outStride, int frames) {
    const float dry = params_[Chorus::dry] / 255.0f;
    const float wet = params_[Chorus::wet] / 255.0f;
    const float delay = params_[Chorus::delay] / 255.0f;
    const float depth = params_[Chorus::depth] / 255.0f;
    const float feedback = params_[Chorus::feedback] / 255.0f;
    const float rate = params_[Chorus::rate] / 255.0f / 44100.0f * 10.0f;
    const float spread = (params_[Chorus::spread] - 1) / 255.0f * 3.14f * 0.5f;
    const int taps = params_[Chorus::taps] > kChorusMaxTaps ? kChorusMaxTaps : params_[Chorus::taps];

    std::array<float, kChorusMaxTaps> base{};
    for (int j = 0; j < taps; ++j) base[j] = (delay - j / 100.0f) * 14112.0f;  // tap j: j x 141.12 frames shorter

    const double offset = c == 1 ? spread : 0.0;
    alignas(16) double argument[kChunk];
    alignas(16) double value[kChunk + 1];
    alignas(16) float delays[kChunk + 1];
    alignas(16) float sum[kChunk];
    for (int start = 0; start < frames; start += kChunk) {
        const int m = frames - start < kChunk ? frames - start : kChunk;
        for (int n = 0; n < m; ++n) sum[n] = 0.0f;
        // The lines of a channel usually share one phase (they advance alike): then one row
        // of sines serves them.
        double sharedFrom = std::numeric_limits<double>::quiet_NaN(), sharedTo = 0.0;
        for (int j = 0; j < taps; ++j) {
            TapLine& t = taps_[j][c];
            if (t.phase == sharedFrom) {
                t.phase = sharedTo;
            } else {
                sharedFrom = t.phase;
                t.phase = sharedTo = chunkPhases(t.phase, rate, offset, m, argument);
                chunkSines(argument, m, value);
            }
            chunkDelays(argument, value, static_cast<double>(base[j]) * depth, base[j], m, delays);
            const TapGains gains{wet, dry, feedback};
            t.position = tapChunk(gains, in + 2 * start, delays, m, t.line.data(), t.position, sum);
        }
        for (int n = 0; n < m; ++n) out[(start + n) * outStride] = sum[n];
    }
}

std::unique_ptr<Device> makeChorus(const DeviceInit& init) { return std::make_unique<Chorus>(init); }

}  // namespace vexa::synth
