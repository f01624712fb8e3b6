#pragma once
// Type 7: a polyphonic subtractive instrument. Each voice runs two wavetable oscillators
// through a state-variable filter with a shaped one-shot cutoff sweep and an amplitude
// envelope with attack, decay, timed sustain and release. Each note column owns two voices,
// so the previous note of a column rings out while the next one starts.
//
// Undefined settings: envelope time 0 makes the sweep act on a note's first frame only;
// filter modes above 4 give silence; a release length changed to 0 during a release ends it.
#include <array>
#include <cstdint>
#include <memory>

#include "synth/audio_format.h"
#include "synth/device.h"
#include "synth/device_columns.h"
#include "synth/devices/subtractive_voice.h"

namespace vexa::synth {

#define VEXA_POLY_COLUMNS(X)                                                                                     \
    X(pitch)                                                                                                     \
    X(wave1) X(wave2) X(level1) X(level2) X(detune) X(attack) X(decay) X(sustainLevel) X(sustainTime) X(release) \
        X(filterMode) X(cutoff) X(resonance) X(envelopeTime) X(envelopeShape) X(envelopeDepth)

class PolySynth : public Device {
public:
    enum Column { VEXA_POLY_COLUMNS(VEXA_COLUMN_ENUMERATOR) columnCount };
    static constexpr std::string_view columnNames[] = {VEXA_POLY_COLUMNS(VEXA_COLUMN_NAME)};

    explicit PolySynth(const DeviceInit& init);
    void tick() override;
    int render(float* buffer, int frames, float scale) override;

    bool busy(int voice) const { return busy_[voice]; }

private:
    struct Voice {
        float increment1 = 0.0f;
        float phase1 = 0.0f;
        float increment2 = 0.0f;
        float phase2 = 0.0f;
        bool idle = true;
        SubtractiveEnvelope envelope;
    };
    struct BlockSettings {
        SubtractiveSettings shared;
        float level1 = 0.0f;
        float level2 = 0.0f;
        float pitchFactor = 1.0f;
        int wave1 = 0;
        int wave2 = 0;
    };

    void startVoice(int voice, int note);
    BlockSettings blockSettings() const;
    void renderVoice(Voice& v, const BlockSettings& s, float* buffer, int frames, float scale);

    int columns_ = 0;
    std::array<std::uint8_t, kMaxNoteColumns> pending_{};
    std::array<Voice, kMaxVoices> voices_{};
    std::array<bool, kMaxVoices> busy_{};
    NoteFrequencyTable frequencies_;
};

std::unique_ptr<Device> makePolySynth(const DeviceInit& init);

}  // namespace vexa::synth
