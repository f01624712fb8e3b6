#pragma once
// The oscillator bank of the unison synthesizer: three oscillators, each stacked up to 32
// times in detuned unison, evaluated for a batch of frames at once. The batch gives exactly
// the per-frame, per-copy result (tested): copy i of oscillator j at frame n reads its phase,
// then the phase advances by the frame's increment plus the copy's detune offset.
#include <array>

#include "synth/signal_tables.h"

namespace vexa::synth {

constexpr int kMaxUnison = 32;
constexpr int kUnisonOscillators = 3;
constexpr int kUnisonBatch = 64;  // frames per batch

using UnisonPhases = std::array<std::array<double, kMaxUnison>, kUnisonOscillators>;

// What one batch needs and produces; a device keeps one and lends it to its voices in turn.
struct UnisonBatch {
    // In: per oscillator and frame, the phase increment (cycles per frame).
    alignas(16) float increment[kUnisonOscillators][kUnisonBatch];
    // Work: per copy and frame, level3 x shape3 + (level2 x shape2 + level1 x shape1) (the
    // four-lane path mixes its own layout, below, straight to left and right).
    alignas(16) float sum[kMaxUnison][kUnisonBatch];
    // Out: per frame, the copies mixed to the two sides and divided by the copy count.
    alignas(16) float left[kUnisonBatch];
    alignas(16) float right[kUnisonBatch];
    // Work of the four-lane path, over 32 frames at a time: per oscillator every copy's phase
    // at every frame, frame by frame (frame n, copy i at n x U + i), and the shapes' weighted
    // sums in the same layout.
    static constexpr int kDenseFrames = 32;
    static constexpr int kDenseSize = kMaxUnison * kDenseFrames + 4;
    alignas(32) double densePhase[kUnisonOscillators][kDenseSize];
    alignas(32) float denseSum[kDenseSize];
    // Per frame, for the voice's envelope and filter pass.
    alignas(16) float amplitude[kUnisonBatch];
    alignas(16) float cutoff[kUnisonBatch];
};

struct UnisonMix {
    int unison = 1;  // copies, 1..32
    std::array<int, kUnisonOscillators> wave{};
    std::array<float, kUnisonOscillators> level{};
    const float* weightLeft = nullptr;     // per copy
    const float* weightRight = nullptr;    // per copy
    const double* detuneOffset = nullptr;  // per copy, i x detune / U
};

// Mixes `frames` (1..kUnisonBatch) frames of the stacked oscillators into batch.left/right and
// advances the phases. Noise shapes draw from the generator frame by frame, copy by copy,
// oscillator 1, 2, 3 within a copy.
void mixUnisonBatch(const UnisonMix& mix, UnisonPhases& phases, int frames, SynthEnvironment& env, UnisonBatch& batch);

// One shape on a phase x in cycles (double): 1 sine, 2 saw, 3 square, 4 noise (draws from
// the synthesizer's generator), 5 triangle of period 2; 0 and anything else is silence.
float oscillatorShape(int wave, double x, SynthEnvironment& env);

// The shapes without the noise (wave 4 gives 0 here): they draw nothing.
float periodicShape(int wave, double x);

// (float)std::sin(x), computed faster: see the .cpp.
float sineAsFloat(double x);

}  // namespace vexa::synth
