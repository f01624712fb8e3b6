#pragma once
// Type 18: sample kit. Up to ten GSM 6.10 one-shot samples, decoded at construction; each
// note column of a row names a note, a kit slot, a volume and an optional command (sample
// offset or note delay). Each column owns two voices with an armed flag each, so a new note
// can start while the previous one still plays.
//
// Decisions where the format leaves a result open (all finite):
// - A slot whose wave format has sample rate 0 holds no samples (its step would be 0 and the
//   voice would hold one value forever); so does a slot whose decoding failed or was not possible.
// - A note on a kit slot above 9 or on an empty slot: the voice stops at its first block.
// - The sample-offset product value x N is taken in 64 bits (it would overflow 32 bits for
//   long samples).
// - A voice whose float position no longer advances (a sample longer than the float mantissa
//   at a small step) stops instead of holding its last value.
// - A later entry for the same kit slot replaces the earlier one.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "synth/audio_format.h"
#include "synth/device.h"

namespace vexa::synth {

constexpr int kKitSlots = 10;

class SampleKit : public Device {
public:
    // The five bytes of each note column.
    enum Column { note, slot, volume, command, value, columnBytes };
    static constexpr std::uint8_t kSampleOffset = 9;
    static constexpr std::uint8_t kNoteDelay = 237;

    struct Voice {
        bool playing = false;
        int delay = 0;  // frames
        int slot = 0;
        std::uint8_t volume = 0;
        std::uint8_t command = 0;
        std::uint8_t value = 0;
        float position = 0.0f;  // samples
        float step = 0.0f;      // samples per frame
        float gain = 0.0f;
    };

    explicit SampleKit(const DeviceInit& init);

    void tick() override;
    int render(float* buffer, int frames, float scale) override;

    // Decoded length of a kit slot in samples (0: empty), and its samples.
    int sampleLength(int kitSlot) const;
    const std::int16_t* samples(int kitSlot) const;
    const Voice& voice(int index) const { return voices_[index]; }
    bool armed(int index) const { return armed_[index]; }

private:
    struct Slot {
        std::vector<std::int16_t> samples;
        int length = 0;
        std::uint32_t sampleRate = 0;
    };

    void loadSamples(const DeviceInit& init);
    void startNote(Voice& v, const std::uint8_t* column);
    void stopVoice(Voice& v, const std::uint8_t* column);
    void renderVoice(Voice& v, float* buffer, int frames, float scale);

    int columns_ = 0;
    std::array<std::array<std::uint8_t, columnBytes>, kMaxNoteColumns> current_{};
    NoteFrequencyTable frequencies_;
    std::array<Voice, kMaxVoices> voices_{};
    std::array<bool, kMaxVoices> armed_{};
    std::array<Slot, kKitSlots> slots_;
};

std::unique_ptr<Device> makeSampleKit(const DeviceInit& init);

}  // namespace vexa::synth
