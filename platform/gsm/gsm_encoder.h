#pragma once
// Putting samples into songs: GSM 6.10 encoding with libgsm in the WAV #49 packing (65-byte
// blocks of 320 samples, frames of 32 and then 33 bytes), and reading WAV files with libsndfile.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/samples/wave_format.h"

namespace vexa::platform {

struct GsmEncoded {
    std::array<std::uint8_t, kWaveFormatBytes> waveFormat{};  // the 20-byte header
    std::vector<std::uint8_t> data;                           // whole 65-byte blocks
    std::uint32_t sampleRate = 0;
    std::uint32_t inputSamples = 0;    // samples given to the encoder
    std::uint32_t decodedSamples = 0;  // what decoding gives: blocks x 320 (the last block is zero-padded)
};

// Encodes mono 16-bit PCM at `sampleRate`.
GsmEncoded encodeGsm(std::span<const std::int16_t> pcm, std::uint32_t sampleRate);

// Reads a sound file (any format libsndfile reads) as mono 16-bit PCM: more channels are mixed
// by averaging them, rounded to the nearest value. The file's rate is kept.
bool readWavMono(const std::string& path, std::vector<std::int16_t>& pcm, std::uint32_t& sampleRate,
                 std::string* error);

// Encodes a WAV file and writes the 20-byte wave format header followed by the GSM data to
// `outPath` (through a temporary file renamed at the end). On failure returns false with a
// one-line message in `error` and leaves no output. `info` (optional) receives the header,
// the lengths and the rate; its `data` is left empty.
bool gsmEncodeWav(const std::string& inWav, const std::string& outPath, std::string* error, GsmEncoded* info = nullptr);

// Reads a file written by gsmEncodeWav: header + data; decodedSamples = whole blocks x 320.
bool readGsmFile(const std::string& path, GsmEncoded& encoded, std::string* error);

}  // namespace vexa::platform
