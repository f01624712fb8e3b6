#pragma once
// Type 17: a polyphonic analogue-style synthesizer. Each voice averages two band-limited
// sawtooth oscillators (the second detunable), filters them through a swept state-variable
// filter and shapes them with the attack-decay-sustain-hold-release envelope it shares with
// the poly synth, as it shares that device's note pairing.
//
// Undefined settings: sweep time 0 acts on a note's first frame only; filter types above 4
// give silence; a release length changed to 0 during a release ends it.
#include <array>
#include <cstdint>
#include <memory>

#include "synth/audio_format.h"
#include "synth/device.h"
#include "synth/device_columns.h"
#include "synth/devices/subtractive_voice.h"

namespace vexa::synth {

// A sawtooth made band-limited by the discrete summation formula (harmonics 1..M-1 with
// amplitudes r^k) and then integrated by a leaky integrator. The period values are taken at
// the first call and again at each period start, so a pitch change waits for the next period.
// For the lowest pitches the formula's denominator can round to exactly 0 at phase 0; the
// oscillator then uses the sum's closed value at phase 0 instead of dividing by zero.
class BandLimitedSaw {
public:
    float next(float increment);
    float increment() const { return increment_; }

private:
    void startPeriod(float increment);

    float phase_ = 0.0f;
    float increment_ = 0.0f;
    float period_ = 0.0f;
    float harmonics_ = 0.0f;  // M, a whole number
    float roll_ = 0.0f;       // r
    float rollPower_ = 0.0f;  // r^M
    float lastInput_ = 0.0f;
    float lastOutput_ = 0.0f;
    bool started_ = false;
};

#define VEXA_SAW_COLUMNS(X)                                                                                      \
    X(tune)                                                                                                      \
    X(detune) X(attack) X(decay) X(sustain) X(hold) X(release) X(filterType) X(cutoff) X(resonance) X(sweepTime) \
        X(sweepShape) X(sweepAmount)

class SawSynth : public Device {
public:
    enum Column { VEXA_SAW_COLUMNS(VEXA_COLUMN_ENUMERATOR) columnCount };
    static constexpr std::string_view columnNames[] = {VEXA_SAW_COLUMNS(VEXA_COLUMN_NAME)};

    explicit SawSynth(const DeviceInit& init);
    void tick() override;
    int render(float* buffer, int frames, float scale) override;

    bool armed(int voice) const { return armed_[voice]; }
    const BandLimitedSaw& oscillator(int voice, int which) const { return voices_[voice].oscillators[which]; }

private:
    struct Voice {
        bool playing = false;
        float increment1 = 0.0f;
        float increment2 = 0.0f;
        std::array<BandLimitedSaw, 2> oscillators{};
        SubtractiveEnvelope envelope;
    };

    void startVoice(int voice, int note);
    SubtractiveSettings blockSettings() const;
    void renderVoice(Voice& v, const SubtractiveSettings& s, float tuneFactor, float* buffer, int frames, float scale);

    int columns_ = 0;
    std::array<std::uint8_t, kMaxNoteColumns> pending_{};
    std::array<Voice, kMaxVoices> voices_{};
    std::array<bool, kMaxVoices> armed_{};
    NoteFrequencyTable frequencies_;
};

std::unique_ptr<Device> makeSawSynth(const DeviceInit& init);

}  // namespace vexa::synth
