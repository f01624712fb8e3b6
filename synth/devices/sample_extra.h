#pragma once
// The extra data of the sample devices (types 18, 21 and 23): bounds-checked views of what a
// block stores, writers for tests and the song compiler, and a listing for tools.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "synth/song.h"

namespace vexa::synth {

// One entry of a sample kit (type 18): 1 + 4 + 4 + 20 + L bytes.
struct KitSampleView {
    int kitSlot = 0;
    std::uint32_t decodedSamples = 0;
    std::span<const std::uint8_t> waveFormat;  // 20 bytes
    std::span<const std::uint8_t> data;        // L bytes of GSM 6.10 data
};

// The sample of a granular sampler (type 21).
struct GranularSampleView {
    std::span<const std::uint8_t> waveFormat;  // 20 bytes
    int loopMode = 0;
    bool compressed = false;
    std::uint32_t decodedSamples = 0;    // GSM: the stored decoded length; raw: n
    std::span<const std::uint8_t> data;  // GSM data, or 2n bytes of 16-bit samples
};

// The sound-bank reference of a bank granular sampler (type 23), 14 bytes.
struct BankWaveRef {
    std::uint8_t flags = 0;  // bits 0-1 loop mode, bit 2 grains always play forwards
    std::uint8_t rootKey = 0;
    std::uint32_t offset = 0;  // of the wave data chunk's 4-byte length in the bank file
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
};

// Each parser stops at the first field that runs past the data and returns nothing for it
// (the kit parser keeps the entries before it). They never read outside `extra`.
std::vector<KitSampleView> parseKitExtra(std::span<const std::uint8_t> extra);
std::optional<GranularSampleView> parseGranularExtra(std::span<const std::uint8_t> extra);
std::optional<BankWaveRef> parseBankExtra(std::span<const std::uint8_t> extra);

// Writers of the same layouts.
struct KitSampleRecipe {
    int kitSlot = 0;
    std::vector<std::uint8_t> waveFormat;  // 20 bytes
    std::vector<std::uint8_t> data;
    std::uint32_t decodedSamples = 0;
};
std::vector<std::uint8_t> kitExtra(const std::vector<KitSampleRecipe>& samples);
std::vector<std::uint8_t> granularGsmExtra(std::span<const std::uint8_t> waveFormat, int loopMode,
                                           std::span<const std::uint8_t> data, std::uint32_t decodedSamples);
std::vector<std::uint8_t> granularRawExtra(std::span<const std::uint8_t> waveFormat, int loopMode,
                                           std::span<const std::int16_t> samples);
std::vector<std::uint8_t> bankExtra(const BankWaveRef& ref);

// One line per stored sample of a type 18, 21 or 23 block, e.g.
// "kit slot 3: GSM 6.10, 1365 bytes, 6720 samples decoded, 22050 Hz"; empty for other types.
std::vector<std::string> describeSamples(const Song& song, const DeviceBlock& block);

}  // namespace vexa::synth
