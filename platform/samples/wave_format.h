#pragma once
// The 20-byte wave format header that the sample devices store with each sample: the
// 18-byte wave format header plus the GSM 6.10 samples-per-block word.
#include <array>
#include <cstdint>
#include <span>

namespace vexa::platform {

constexpr std::size_t kWaveFormatBytes = 20;
constexpr std::uint16_t kGsmFormatTag = 49;
constexpr std::uint16_t kGsmBlockBytes = 65;     // two frames of 33 + 32 bytes
constexpr std::uint16_t kGsmBlockSamples = 320;  // two frames of 160 samples
constexpr std::uint16_t kGsmExtraBytes = 2;      // the samples-per-block word

struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t averageBytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraBytes = 0;
    std::uint16_t samplesPerBlock = 0;
};

// Reads the header; a header shorter than 20 bytes reads as all zeros.
inline WaveFormat parseWaveFormat(std::span<const std::uint8_t> bytes) {
    WaveFormat f;
    if (bytes.size() < kWaveFormatBytes) return f;
    auto u16 = [&](int at) { return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8)); };
    auto u32 = [&](int at) {
        return static_cast<std::uint32_t>(u16(at)) | (static_cast<std::uint32_t>(u16(at + 2)) << 16);
    };
    f.formatTag = u16(0);
    f.channels = u16(2);
    f.sampleRate = u32(4);
    f.averageBytesPerSecond = u32(8);
    f.blockAlign = u16(12);
    f.bitsPerSample = u16(14);
    f.extraBytes = u16(16);
    f.samplesPerBlock = u16(18);
    return f;
}

// The fields that decide how GSM 6.10 data is packed: tag 49, mono, 65-byte blocks of 320
// samples, and a sample rate. The informational fields (bytes per second, bits, extra size)
// do not change the decoded samples and are not required to match.
inline bool isGsmWaveFormat(const WaveFormat& f) {
    return f.formatTag == kGsmFormatTag && f.channels == 1 && f.sampleRate != 0 && f.blockAlign == kGsmBlockBytes &&
           f.samplesPerBlock == kGsmBlockSamples;
}

// The header of mono GSM 6.10 data at `sampleRate`, as a GSM encoder writes it.
inline std::array<std::uint8_t, kWaveFormatBytes> gsmWaveFormat(std::uint32_t sampleRate) {
    std::array<std::uint8_t, kWaveFormatBytes> h{};
    auto put16 = [&](int at, std::uint32_t v) {
        h[at] = static_cast<std::uint8_t>(v);
        h[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    auto put32 = [&](int at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    const std::uint64_t bytesPerSecond = static_cast<std::uint64_t>(sampleRate) * kGsmBlockBytes / kGsmBlockSamples;
    put16(0, kGsmFormatTag);
    put16(2, 1);
    put32(4, sampleRate);
    put32(8, static_cast<std::uint32_t>(bytesPerSecond));
    put16(12, kGsmBlockBytes);
    put16(14, 0);
    put16(16, kGsmExtraBytes);
    put16(18, kGsmBlockSamples);
    return h;
}

}  // namespace vexa::platform
