#pragma once
// Shared pieces of the sampler tests: test tones, a libgsm reference decoder independent of
// the WAV #49 packing, direct device construction and small bank files.
#include <gsm.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gsm/gsm_decoder.h"
#include "platform/gsm/gsm_encoder.h"
#include "synth/device.h"
#include "synth/devices/sample_extra.h"
#include "platform/samples/wave_format.h"
#include "synth/signal_tables.h"

namespace vexa::synth::testing {

// A deterministic tone with some movement, loud enough that GSM keeps it.
inline std::vector<std::int16_t> testTone(int count, double cyclesPerSample = 0.013) {
    std::vector<std::int16_t> pcm(count);
    for (int i = 0; i < count; ++i) {
        const double x = std::sin(6.283185307 * cyclesPerSample * i) * 12000.0 +
                         std::sin(6.283185307 * cyclesPerSample * 3.7 * i) * 5000.0;
        pcm[i] = static_cast<std::int16_t>(x);
    }
    return pcm;
}

// What libgsm decodes from `pcm` in its native 33-byte framing: the WAV #49 packing carries
// the same parameters, so its decoding must give exactly these samples.
inline std::vector<std::int16_t> nativeLibgsmRoundTrip(const std::vector<std::int16_t>& pcm) {
    const std::size_t frames = (pcm.size() + 319) / 320 * 2;
    std::vector<gsm_signal> in(frames * 160, 0);
    std::copy(pcm.begin(), pcm.end(), in.begin());
    std::vector<std::int16_t> out(frames * 160, 0);
    gsm enc = gsm_create();
    gsm dec = gsm_create();
    gsm_frame frame;
    for (std::size_t f = 0; f < frames; ++f) {
        gsm_encode(enc, in.data() + f * 160, frame);
        gsm_decode(dec, frame, out.data() + f * 160);
    }
    gsm_destroy(enc);
    gsm_destroy(dec);
    return out;
}

inline std::vector<std::uint8_t> toVector(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }

// Column-major data of row-major rows.
inline std::vector<std::uint8_t> columnMajor(const std::vector<std::vector<std::uint8_t>>& rows, int recordSize) {
    std::vector<std::uint8_t> columns(rows.size() * recordSize, 0xFF);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int j = 0; j < recordSize && j < static_cast<int>(rows[i].size()); ++j)
            columns[j * rows.size() + i] = rows[i][j];
    return columns;
}

// A device built directly, with its own environment and services.
struct DirectDevice {
    std::unique_ptr<SynthEnvironment> env = std::make_unique<SynthEnvironment>();
    platform::SampleServices services;
    std::unique_ptr<Device> device;
    std::vector<float> buffer;

    DirectDevice(int type, int voiceColumns, const std::vector<std::vector<std::uint8_t>>& rows,
                 const std::vector<std::uint8_t>& extra, platform::SampleServices s,
                 std::unique_ptr<Device> (*make)(const DeviceInit&), int recordSize)
        : services(s) {
        const auto columns = columnMajor(rows, recordSize);
        DeviceInit init{*env, type, static_cast<int>(rows.size()), voiceColumns, recordSize, columns, extra, services};
        device = make(init);
    }
    // Renders `frames` frames into `buffer` and returns render's result.
    int render(int frames) {
        buffer.assign(2 * frames, 0.0f);
        return device->render(buffer.data(), frames, 1.0f);
    }
};

inline platform::GsmDecoder& gsmDecoder() {
    static platform::GsmDecoder decoder;
    return decoder;
}
inline platform::SampleServices gsmServices() { return {&gsmDecoder(), nullptr}; }

inline std::filesystem::path tempPath(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("vexa-samplers-" + std::to_string(::getpid()) + "-" + name);
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A bank file: `junk` filler bytes, then the 4-byte length of `wave` and its samples, then a tail.
inline std::vector<std::uint8_t> bankBytes(std::size_t junk, const std::vector<std::int16_t>& wave,
                                           std::size_t tail = 8) {
    std::vector<std::uint8_t> bytes(junk, 0xAB);
    const auto length = static_cast<std::uint32_t>(wave.size() * 2);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    for (std::int16_t v : wave) {
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v)));
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
    }
    bytes.insert(bytes.end(), tail, 0xCD);
    return bytes;
}

}  // namespace vexa::synth::testing
