#pragma once
// Type 20: the unison synthesizer. Each voice runs three oscillators, each stacked up to 32
// times in detuned unison with the copies alternating between left and right, mixes them and
// sends the result through a resonant biquad whose cutoff follows a filter envelope and a sine
// LFO; an amplitude envelope shapes the result. A column's notes alternate between its two
// voices, or with glide set slide one voice from pitch to pitch.
//
// Parameter values outside the working range, all finite and silent-safe:
// - unison 0 is treated as 1 copy; unison above 32 as 32 (there are 32 phases per oscillator);
// - resonance 0 (Q = 0, an infinite bandwidth term) is treated as resonance 1 (Q = 10 / 255);
// - a release of 0 frames ends the note at once: the first released frame is already 0;
// - a wave above 5 is silence, a filterType above 6 passes the signal unfiltered (as type 0);
// - a note plus transpose whose frequency index falls outside 0..254 is clamped to 0 or 254.
//
// Filter type 0 (and the undefined types above 6) passes the enveloped signal without running
// the biquad: the filter memory keeps what it last held, so a later switch to a filter type
// starts from there rather than from the unfiltered signal's history. Values the description
// leaves untyped (levels, envelope arithmetic, filter coefficients and memory, LFO step, cutoff)
// are single precision; a biquad at a few hertz amplifies rounding differences of one unit in
// the last place to about 1e-4 over some thousands of frames.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "synth/audio_format.h"
#include "synth/device.h"
#include "synth/device_columns.h"
#include "synth/devices/unison_oscillators.h"

namespace vexa::synth {

// Attack, decay, hold and release in frames; released with time past the release = finished.
struct UnisonEnvelope {
    int attack = 0;
    int decay = 0;
    int hold = 0;
    int release = 0;
    float sustain = 0.0f;
    float level = 0.0f;
    int time = 0x7FFFFFFF;
    bool released = true;

    // One frame: the value, then the time moves on.
    float step();
    // `frames` steps into out[0..frames-1]: the same values and the same state after them,
    // a stretch of one segment at a time (its values independent of each other).
    void steps(float* out, int frames);
    bool finished() const { return released && time > release; }
    void restart() {
        time = 0;
        released = false;
    }
    void startRelease() {
        if (released) return;
        time = 0;
        released = true;
    }
};

inline float UnisonEnvelope::step() {
    if (released) {
        if (time > release) return 0.0f;
        if (release <= 0) {  // a release of 0 frames: silent at once, finished from now on
            time = 1;
            return 0.0f;
        }
        const float value = (1.0f - static_cast<float>(time) / static_cast<float>(release)) * level;
        ++time;
        return value;
    }
    float value;
    if (time < attack)
        value = static_cast<float>(time) / static_cast<float>(attack);
    else if (time < attack + decay)
        value = (1.0f - static_cast<float>(time - attack) / static_cast<float>(decay)) * (1.0f - sustain) + sustain;
    else
        value = sustain;
    level = value;
    ++time;
    if (time > attack + decay + hold) {  // the envelope releases itself after its hold
        time = 0;
        released = true;
    }
    return value;
}

// Direct-form-I biquad memory of one channel.
struct BiquadMemory {
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
};

struct BiquadCoefficients {
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

// The coefficients of a batch of frames, one array per coefficient.
struct BiquadBatch {
    alignas(16) float b0[kUnisonBatch];
    alignas(16) float b1[kUnisonBatch];
    alignas(16) float b2[kUnisonBatch];
    alignas(16) float a1[kUnisonBatch];
    alignas(16) float a2[kUnisonBatch];
    // The last coefficients worked out, with what they were worked out from: a cutoff that
    // stands still (a sustained note without LFO) reuses them. Type 0 has none.
    int lastType = 0;
    std::uint32_t lastQ = 0;
    std::uint32_t lastCutoff = 0;
    BiquadCoefficients last;
};

// The values derived from the parameter columns; every voice reads the same copy, since
// all voices refresh theirs from the same parameters at every row.
struct UnisonSettings {
    int unison = 1;
    std::array<int, kUnisonOscillators> wave{};
    std::array<float, kUnisonOscillators> level{};
    std::array<int, kUnisonOscillators> transpose{};
    double detune = 0.0;
    int filterType = 0;
    float cutoff = 0.0f;
    float q = 0.0f;
    float filterEnvAmount = 0.0f;
    float lfoStep = 0.0f;
    float lfoAmount = 0.0f;
    int glideFrames = 0;
    // Per copy: the left and right weight after the side alternation, and i * detune / U.
    std::array<float, kMaxUnison> weightLeft{};
    std::array<float, kMaxUnison> weightRight{};
    std::array<double, kMaxUnison> detuneOffset{};
};

class UnisonVoice {
public:
    // Draws the 3 x 32 oscillator phases: for i = 0..31, oscillator 1, 2, 3 in turn.
    void initPhases(SynthEnvironment& env);
    void applyEnvelopeTimes(const std::uint8_t* params);
    void startNote(const std::array<float, kUnisonOscillators>& increments, int glideFrames);
    void release();
    // `batch` and `coefficients` (kUnisonBatch entries) are scratch space lent by the device.
    // Adds the voice's output to `buffer`; false (and nothing added) when the voice is idle.
    bool render(float* buffer, int frames, float scale, const UnisonSettings& s, SynthEnvironment& env,
                UnisonBatch& batch, BiquadBatch& coefficients);

    bool idle() const { return idle_; }
    const UnisonEnvelope& amplitude() const { return amplitude_; }
    float increment(int j) const { return increment_[j]; }
    double phase(int j, int i) const { return phase_[j][i]; }

private:
    void renderBatch(float* buffer, int frames, float scale, const UnisonSettings& s, SynthEnvironment& env,
                     UnisonBatch& batch, BiquadBatch& coefficients);

    bool idle_ = true;
    UnisonEnvelope amplitude_;
    UnisonEnvelope filterEnvelope_;
    std::array<float, kUnisonOscillators> increment_{};
    std::array<double, kUnisonOscillators> glideStep_{};
    int glideFramesLeft_ = 0;
    UnisonPhases phase_{};
    double lfoPhase_ = 0.0;
    // The LFO's value for the single-precision phase of these bits (0.5 for 0): a phase that
    // stands still (LFO rate 0) needs no new sine.
    std::uint32_t lfoPhaseBits_ = 0;
    float lfoValue_ = 0.5f;
    BiquadMemory left_;
    BiquadMemory right_;
};

#define VEXA_UNISON_COLUMNS(X)                                                                                        \
    X(unison)                                                                                                         \
    X(wave1) X(level1) X(transpose1) X(wave2) X(level2) X(transpose2) X(wave3) X(level3) X(transpose3) X(detune)      \
        X(filterType) X(cutoff) X(resonance) X(attack) X(decay) X(sustain) X(hold) X(release) X(filterAttack)         \
            X(filterDecay) X(filterSustain) X(filterHold) X(filterRelease) X(filterEnvAmount) X(lfoRate) X(lfoAmount) \
                X(glide) X(spread)

class UnisonSynth : public Device {
public:
    enum Column { VEXA_UNISON_COLUMNS(VEXA_COLUMN_ENUMERATOR) columnCount };
    static constexpr std::string_view columnNames[] = {VEXA_UNISON_COLUMNS(VEXA_COLUMN_NAME)};
    explicit UnisonSynth(const DeviceInit& init);

    void tick() override;
    int render(float* buffer, int frames, float scale) override;
    // The voices are the parts: each renders into a buffer of its own, and the buffers are
    // added in voice order, as render adds the voices. Voices with a noise oscillator draw from
    // the shared generator in voice order, so then the device renders in one piece.
    void prepareParts() override;
    int parallelParts() const override;
    void renderPart(int part, const float* buffer, int frames, float scale) override;
    int finishParts(float* buffer, int frames) override;
    bool drawsShared() const override;

    const UnisonVoice& voice(int v) const { return voices_[v]; }
    const UnisonSettings& settings() const { return settings_; }

private:
    void refreshSettings();
    void handleNote(int column);
    std::array<float, kUnisonOscillators> incrementsFor(int note) const;

    int voiceColumns_ = 0;
    NoteFrequencyTable frequencies_;
    UnisonSettings settings_;
    std::array<UnisonVoice, kMaxVoices> voices_{};
    std::array<std::uint8_t, kMaxNoteColumns> pending_{};
    std::array<std::uint8_t, kMaxNoteColumns> toggle_{};
    UnisonBatch batch_{};  // lent to each voice in turn while it renders
    BiquadBatch coefficients_{};
    // Per voice, for rendering the voices at the same time: output and scratch space.
    struct VoicePart {
        std::vector<float> output;
        std::unique_ptr<UnisonBatch> batch;
        std::unique_ptr<BiquadBatch> coefficients;
        bool produced = false;
    };
    std::vector<VoicePart> parts_;
};

// The filter coefficients for one frame (filter types 1..6; others pass through).
BiquadCoefficients unisonBiquad(int filterType, float cutoff, float q);
// The same for `frames` cutoffs at once (the cutoff array is read and `out` written in
// groups of four, so both must have room for `frames` rounded up to 4).
void unisonBiquadBatch(int filterType, const float* cutoff, float q, int frames, BiquadBatch& out);

std::unique_ptr<Device> makeUnisonSynth(const DeviceInit& init);

}  // namespace vexa::synth
