#pragma once
// Types 21 and 23: granular samplers. Each note starts a voice that launches short grains at
// a fixed interval; each grain plays a piece of a mono 16-bit sample from a randomised start,
// at the note's pitch, in a random direction, with its own gain, pan and envelope, and the
// voice's envelope shapes the sum. Type 21 carries its sample in the song (raw or GSM 6.10);
// type 23 reads it from the sound bank and loops between stored loop points.
//
// Decisions where the format leaves a result open (all finite):
// - The spawn interval, the grain centre and each grain's launch values (position, gain,
//   step, pan) are computed in double in the order written and rounded once; the centre
//   (L - 3) x (p / 255) can land just below a whole number where (L - 3) p is a multiple of
//   255, and the truncation then gives one less, as that order gives.
// - The sample is followed by two zero samples, and every read index is kept inside the
//   sample and that padding, so short samples (L < 3, even L = 0) read zeros, never past the end.
// - Type 21: a GSM sample's length is the number of samples the decoder produced (0 without
//   a decoder); the device still runs and plays silence, as with a failed decoding.
// - Type 23: loop points beyond the sample are taken as L (the first padding sample). Loop
//   end <= loop start is kept as it stands: grains then stay at a loop point until their
//   envelope ends. A missing bank, or an offset or length outside it, leaves the device
//   without a sample: render returns 0.
// - Type 23 note to key: the key arithmetic is done with multiplication instead of shifting
//   negative values; the resulting table index is clamped to 0..254.
// - A bank wave longer than platform::kMaxDecodedSamples is cut to that length.
// - Kept as the rules stand: in bounce mode a grain slower than one sample per frame that
//   reaches the loop start stays there (its integer part is still <= loop start after each
//   move); a 0xFF byte in a row keeps a value, so parameters reach 254 at most (density 254
//   is an interval of 87854 frames).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "synth/audio_format.h"
#include "synth/device.h"
#include "synth/device_columns.h"

namespace vexa::synth {

constexpr int kGrainsPerVoice = 128;

// A - D - H - R envelope with sustain level S, times in frames (each at least 1).
struct GrainEnvelope {
    std::uint32_t attack = 1;
    std::uint32_t decay = 1;
    float sustain = 0.0f;
    std::uint32_t hold = 1;
    std::uint32_t release = 1;
    // The value at time t; `ended` is set once t is past the release.
    float value(std::uint32_t t, bool& ended) const {
        ended = false;
        if (t < attack) return static_cast<float>(t) / static_cast<float>(attack);
        t -= attack;
        if (t < decay) return sustain + (1.0f - static_cast<float>(t) / static_cast<float>(decay)) * (1.0f - sustain);
        t -= decay;
        if (t < hold) return sustain;
        t -= hold;
        if (t < release) return sustain * (1.0f - static_cast<float>(t) / static_cast<float>(release));
        ended = true;
        return 0.0f;
    }
};

// Parameter columns in the type-23 layout; type 21 has no pitchSpread (the BANK entry) and shifts the
// later columns down by one.
#define VEXA_GRANULAR_COLUMNS(X, BANK)                                                                                \
    X(density)                                                                                                        \
    X(position) X(positionSpread) X(level) X(levelSpread) X(panSpread) BANK(pitchSpread) X(grainAttack) X(grainDecay) \
        X(grainSustain) X(grainHold) X(grainRelease) X(attack) X(decay) X(sustain) X(hold) X(release)

class GranularSampler : public Device {
public:
    enum Column { VEXA_GRANULAR_COLUMNS(VEXA_COLUMN_ENUMERATOR, VEXA_COLUMN_ENUMERATOR) columnCount };

    struct Settings {
        int spawnInterval = 1;  // frames
        int centre = 1;         // samples
        float spread = 0.0f;    // samples
        float level = 0.0f;
        float gainSpread = 0.0f;
        float panSpread = 0.0f;
        float pitchSpread = 0.0f;
        GrainEnvelope grain;
        GrainEnvelope voice;
    };

    struct Grain {
        bool active = false;
        float position = 0.0f;
        float direction = 1.0f;
        float pan = 0.0f;
        float gain = 0.0f;
        float step = 0.0f;
        std::uint32_t age = 0;
        float leftGain = 0.0f;   // sqrt(1 - pan)
        float rightGain = 0.0f;  // sqrt(pan)
    };

    struct Voice {
        bool idle = true;
        float ratio = 0.0f;
        int spawnCountdown = 0;
        std::uint32_t time = 0;
        int activeGrains = 0;
        std::array<Grain, kGrainsPerVoice> grains{};
    };

    void tick() override;
    int render(float* buffer, int frames, float scale) override;
    bool drawsShared() const override { return true; }  // grain launches draw

    bool hasSample() const { return hasSample_; }
    // Sample length L (without the padding) and the samples.
    int sampleLength() const { return length_; }
    const std::vector<std::int16_t>& samples() const { return samples_; }
    const Settings& settings() const { return settings_; }
    const Voice& voice(int index) const { return voices_[index]; }
    int loopMode() const { return loopMode_; }

protected:
    // `bank`: type 23 behaviour (pitch spread, loop points, forward flag, grains end with the voice).
    GranularSampler(const DeviceInit& init, bool bank);

    // Takes L samples and appends the zero padding.
    void setSample(std::vector<std::int16_t> samples, int length);
    virtual float noteRatio(int note) const = 0;

    bool bank_ = false;
    bool forwardOnly_ = false;
    int loopMode_ = 0;
    std::uint32_t loopStart_ = 0;
    std::uint32_t loopEnd_ = 0;
    NoteFrequencyTable frequencies_;

private:
    int param(Column p) const;
    void updateSettings();
    void startNote(Voice& v, int note);
    void releaseVoice(Voice& v);
    void spawnGrain(Voice& v);
    void renderVoice(Voice& v, float* buffer, int frames, float scale);

    int columns_ = 0;
    std::vector<std::int16_t> samples_;  // L samples and two zeros
    int length_ = 0;
    bool hasSample_ = false;
    Settings settings_;
    std::array<std::uint8_t, kMaxNoteColumns> pending_{};
    std::array<int, kMaxNoteColumns> toggle_{};
    std::array<Voice, kMaxVoices> voices_{};
};

// Type 21: the sample is stored in the song, raw or GSM 6.10-compressed.
class SongGranularSampler : public GranularSampler {
public:
    static constexpr std::string_view columnNames[] = {VEXA_GRANULAR_COLUMNS(VEXA_COLUMN_NAME, VEXA_COLUMN_ABSENT)};
    explicit SongGranularSampler(const DeviceInit& init);

private:
    float noteRatio(int note) const override;
};

// Type 23: the sample is read from the sound bank at a stored offset.
class BankGranularSampler : public GranularSampler {
public:
    static constexpr std::string_view columnNames[] = {VEXA_GRANULAR_COLUMNS(VEXA_COLUMN_NAME, VEXA_COLUMN_NAME)};
    explicit BankGranularSampler(const DeviceInit& init);
    int rootKey() const { return rootKey_; }
    // The `NoteFrequencyTable` entry a note plays relative to the root key (0..254).
    static int bankNoteEntry(int note, int rootKey);

private:
    float noteRatio(int note) const override;
    int rootKey_ = 0;
};

// Type 21: granular sampler with its sample in the song.
std::unique_ptr<Device> makeGranularSampler(const DeviceInit& init);
// Type 23: granular sampler reading the sound bank.
std::unique_ptr<Device> makeBankGranularSampler(const DeviceInit& init);

}  // namespace vexa::synth
