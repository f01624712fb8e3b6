#pragma once
// What the sample-playing devices need from outside the synthesizer: a GSM 6.10 decoder and
// the system's General MIDI sound bank. The platform implements them (platform/gsm and
// platform/soundbank on Linux, platform/acm on Windows) and the program hands them to the
// song renderer; without them the devices stay silent, as with a missing codec or bank.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vexa::platform {

// The largest decoded sample length the song reader accepts and a decoder or bank delivers
// (about 6 minutes at 44.1 kHz); a larger value cannot come from a real sample and would only
// exhaust memory.
constexpr std::uint32_t kMaxDecodedSamples = 1u << 24;
// All samples of one song together (sample kits, granular samplers and the bank waves they
// read), and all that decoding one input may cost: 64 Mi samples, 128 MiB decoded (about 25
// minutes at 44.1 kHz).
constexpr std::uint64_t kMaxSongDecodedSamples = std::uint64_t{1} << 26;

class SampleDecoder {
public:
    virtual ~SampleDecoder() = default;
    // Decodes GSM 6.10 data in its wave packing (format tag 49, 65-byte blocks of 320
    // samples) described by the 20-byte wave format header into `out`, which the caller has
    // zero-filled. Returns the number of bytes of PCM produced (at most out.size() * 2).
    virtual std::size_t decodeGsm(std::span<const std::uint8_t> waveFormat, std::span<const std::uint8_t> data,
                                  std::span<std::int16_t> out) const = 0;
};

class SoundBank {
public:
    virtual ~SoundBank() = default;
    // Reads the wave whose data chunk's 4-byte length field is at byte `offset`: L = length / 2
    // samples. False when there is no bank, or the offset or the length runs past its end.
    virtual bool readWave(std::uint32_t offset, std::vector<std::int16_t>& samples) const = 0;
    // L for the wave at `offset`, nothing where readWave would fail; a bank that can read
    // the length field alone overrides this reading of the whole wave.
    virtual std::optional<std::uint32_t> waveLength(std::uint32_t offset) const {
        std::vector<std::int16_t> samples;
        if (!readWave(offset, samples)) return std::nullopt;
        return static_cast<std::uint32_t>(samples.size());
    }
};

struct SampleServices {
    const SampleDecoder* decoder = nullptr;
    const SoundBank* soundBank = nullptr;
};

}  // namespace vexa::platform
