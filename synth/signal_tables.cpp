/*
 * Precomputes waveform, curve and pitch tables and reads them back by phase, position or note. The
 * constructor fills the wavetables, then the curves, then the noise; the first and last passes
 * draw from the shared generator, so moving a draw changes the contents of both. The lookups
 * change no state.
 */
#include "synth/signal_tables.h"

#include <cmath>

#include "synth/numeric.h"

namespace vexa::synth {

SynthEnvironment::SynthEnvironment() : noise_(kNoiseTableSize) {
    for (int j = 0; j < kWavetableSize; ++j) {
        const float f = static_cast<float>(j) / 2048.0f;
        wavetables_[0][j] = static_cast<float>(std::sin(2.0 * 3.14 * f));
        wavetables_[1][j] = j < 1024 ? 1.0f : -1.0f;
        wavetables_[2][j] = f - 0.5f;
        wavetables_[3][j] = static_cast<float>(synthRandom() / 16383.5 - 1.0);
        const double x = j;
        wavetables_[4][j] = static_cast<float>((j > 1024 ? 2.0 - x / 1024.0 : x / 1024.0) - 0.5);
        wavetables_[5][j] = 0.0f;
    }
    for (int i = 0; i < kWavetableSize; ++i) {
        const double a = i / 2048.0;
        curveA_[i] = static_cast<std::uint16_t>((1.0 - std::sqrt(std::sqrt(a))) * 65535.0);
        curveB_[i] = static_cast<std::uint16_t>((1.0 - a * a * a) * 65535.0);
    }
    for (int i = 0; i < kNoiseTableSize; ++i) noise_[i] = synthRandomUnit();
}

float SynthEnvironment::sampleWave(int table, float phase) const {
    if (table == 1) return std::fmod(phase, 1.0f) < 0.5f ? 1.0f : -1.0f;
    // The unsigned cast sends negative table numbers, like too large ones, to the silent table 5.
    const auto& t = wavetables_[static_cast<unsigned>(table) < kWavetableCount ? table : 5];
    const float position = phase * 2048.0f;
    const std::int64_t i = truncToInt64(position);
    const std::uint64_t u = static_cast<std::uint64_t>(i);  // wraps like the 32-bit index would
    // The mask makes the table circular: after entry 2047 the interpolation partner is entry 0.
    const float a = t[u & 2047];
    const float b = t[(u + 1) & 2047];
    const float value = a + (b - a) * (position - static_cast<float>(i));
    return value + 1e-24f;
}

float SynthEnvironment::curveBlend(unsigned shape, float x) const {
    const double scaled = static_cast<double>(x) * 2048.0;
    // trunc() toward zero: (-1/2048, 0) still reads entry 0; below that the unsigned offset is huge.
    if (!(scaled > -1.0) || scaled >= 2048.0) return 0.0f;
    const int off = static_cast<int>(scaled);
    const std::uint32_t s = shape & 0xFFFFu;
    // The weights sum to 65535, so the sum fits 32 bits. Each shift rounds down: shape 0 at x = 0
    // gives 65534, not 65535.
    const std::uint32_t blended = ((static_cast<std::uint32_t>(curveB_[off]) * (65535u - s)) >> 16) +
                                  ((static_cast<std::uint32_t>(curveA_[off]) * s) >> 16);
    return static_cast<float>(blended) / 65535.0f;
}

NoteFrequencyTable::NoteFrequencyTable() {
    for (int n = 0; n < 255; ++n) {
        // The high nibble is the octave and the low nibble the semitone counted from 1: 0x4A gives
        // 48 + 10 - 1 = 57 semitones, or 4.75 octaves above 16.3516 Hz.
        const float exponent = static_cast<float>(12 * (n >> 4) + (n & 15) - 1) / 12.0f;
        entries_[n] = static_cast<float>(16.3516 * static_cast<double>(std::pow(2.0f, exponent)));
    }
}

}  // namespace vexa::synth
