#pragma once
// The signal tables and the random generator that every device of one renderer shares.
// They are built once, in a fixed order, because the order of random draws decides the
// exact sound: 2048 draws for the noise wavetable, then 1,048,576 for the noise table,
// then whatever the devices draw, in slot order and then in render order.
#include <array>
#include <cstdint>
#include <vector>

#include "runtime/random.h"

namespace vexa::synth {

constexpr int kWavetableSize = 2048;
constexpr int kWavetableCount = 6;  // sine, square, saw, noise, triangle, silence
constexpr int kNoiseTableSize = 1 << 20;

class SynthEnvironment {
public:
    SynthEnvironment();
    SynthEnvironment(const SynthEnvironment&) = delete;
    SynthEnvironment& operator=(const SynthEnvironment&) = delete;

    // The synthesizer's own linear congruential generator (seed 1 at construction).
    int synthRandom() { return random_.next(); }
    float synthRandomUnit() { return static_cast<float>(synthRandom()) / 32767.0f; }

    // Linear interpolation in table 0..5 at `phase` cycles; table 1 is computed directly.
    float sampleWave(int table, float phase) const;
    // The next entry of the noise table (the first call returns entry 1). Draws nothing.
    float nextNoise() {
        noiseIndex_ = (noiseIndex_ + 1) & (kNoiseTableSize - 1);
        return noise_[noiseIndex_];
    }
    // Blend of the cubic (shape 0) and fourth-root (shape 65535) falling curves at x in 0..1.
    float curveBlend(unsigned shape, float x) const;

    const std::array<float, kWavetableSize>& wavetable(int table) const { return wavetables_[table]; }
    std::uint16_t curveB(int i) const { return curveB_[i]; }
    float noise(int i) const { return noise_[i]; }

private:
    LinearCongruential random_;
    std::array<std::array<float, kWavetableSize>, kWavetableCount> wavetables_{};
    std::array<std::uint16_t, kWavetableSize> curveA_{};
    std::array<std::uint16_t, kWavetableSize> curveB_{};
    std::vector<float> noise_;
    std::uint32_t noiseIndex_ = 0;
};

// The 255-entry pitch table that every instrument builds: entry 0x41 is C4, 0x4A is 440 Hz.
class NoteFrequencyTable {
public:
    NoteFrequencyTable();
    float operator[](int note) const { return entries_[static_cast<unsigned>(note) < 255u ? note : 0]; }

private:
    std::array<float, 255> entries_{};
};

}  // namespace vexa::synth
