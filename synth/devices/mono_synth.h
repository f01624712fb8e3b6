#pragma once
// Type 3: a one-note subtractive instrument. Two wavetable oscillators feed a state-variable
// filter whose cutoff follows a one-shot decay envelope; every note fades in over 60 frames.
// A note event hands the sounding note to a frozen copy of the voice that fades out over 600
// frames, so at most two notes sound and none is cut off abruptly.
//
// Envelope time 0 makes the envelope rate infinite: the envelope adds to the cutoff on the
// first frame of a note only. Filter modes above 4 select no filter output (silence).
#include <array>
#include <cstdint>
#include <memory>

#include "synth/device.h"
#include "synth/device_columns.h"
#include "synth/state_variable_filter.h"

namespace vexa::synth {

#define VEXA_MONO_COLUMNS(X) \
    X(wave1)                 \
    X(wave2) X(level1) X(level2) X(detune) X(filterMode) X(cutoff) X(resonance) X(envelopeTime) X(envelopeDepth)

class MonoSynth : public Device {
public:
    enum Column { VEXA_MONO_COLUMNS(VEXA_COLUMN_ENUMERATOR) columnCount, note = columnCount };
    static constexpr std::string_view columnNames[] = {VEXA_MONO_COLUMNS(VEXA_COLUMN_NAME)};
    static constexpr int kAttackFrames = 60;
    static constexpr int kReleaseFrames = 600;
    static constexpr int kNoteOff = 255;

    explicit MonoSynth(const DeviceInit& init);
    void tick() override;
    int render(float* buffer, int frames, float scale) override;

private:
    struct Voice {
        std::array<std::uint8_t, columnCount> params{};
        float increment1 = 0.0f;
        float increment2 = 0.0f;
        double phase1 = 0.0;
        double phase2 = 0.0;
        float envelopePosition = 0.0f;
        float envelopeRate = 0.0f;
        float level1 = 0.0f;
        float level2 = 0.0f;
        float baseCutoff = 0.0f;
        float resonance = 0.0f;
        float envelopeDepth = 0.0f;
        int attack = 0;
        int release = 0;
        bool active = false;
        StateVariableFilter filter;
    };

    void applyNoteCommand();
    void refreshSettings(Voice& v) const;
    float sample(Voice& v, float scale);

    Voice playing_;  // V: its parameter bytes track the device's
    Voice fading_;   // W: a frozen copy taken at the last note event
    int pendingNote_ = kNoteOff;
    NoteFrequencyTable frequencies_;
};

std::unique_ptr<Device> makeMonoSynth(const DeviceInit& init);

}  // namespace vexa::synth
