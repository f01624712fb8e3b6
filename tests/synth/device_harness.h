#pragma once
// Runs one device on its own, outside a song: its rows are given row-major (short rows are
// padded with 0xFF), and every render call works on a buffer the test fills.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "synth/device.h"
#include "synth/device_types.h"
#include "synth/signal_tables.h"

namespace vexa::synth::testing {

using DeviceMaker = std::unique_ptr<Device> (*)(const DeviceInit&);

// Row-major rows to the column-major layout of the song format.
inline std::vector<std::uint8_t> toColumns(const std::vector<std::vector<std::uint8_t>>& rows, int recordSize) {
    const std::size_t count = rows.size();
    std::vector<std::uint8_t> columns(count * static_cast<std::size_t>(recordSize), 0xFF);
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = 0; j < rows[i].size() && j < static_cast<std::size_t>(recordSize); ++j)
            columns[i + j * count] = rows[i][j];
    return columns;
}

struct DeviceHarness {
    // Held by pointer so that a harness can be returned from a helper while the device keeps
    // its reference to the environment.
    std::unique_ptr<SynthEnvironment> envHolder = std::make_unique<SynthEnvironment>();
    SynthEnvironment& env() { return *envHolder; }
    std::unique_ptr<platform::SampleServices> services = std::make_unique<platform::SampleServices>();
    std::vector<std::uint8_t> columns;
    std::unique_ptr<Device> device;

    DeviceHarness(DeviceMaker maker, int type, const std::vector<std::vector<std::uint8_t>>& rows, int voiceColumns = 0)
        : columns(toColumns(rows, recordSize(type, voiceColumns))) {
        const int record = recordSize(type, voiceColumns);
        DeviceInit init{*envHolder, type, static_cast<int>(rows.size()), voiceColumns, record, columns, {}, *services};
        device = maker(init);
    }

    void tick() { device->tick(); }
    // Renders `buffer` in place in blocks of `block` frames; returns the OR of the results.
    int render(std::vector<float>& buffer, int block = 1 << 30, float scale = 1.0f) {
        const int frames = static_cast<int>(buffer.size() / 2);
        int result = 0;
        for (int start = 0; start < frames; start += block) {
            const int n = frames - start < block ? frames - start : block;
            result |= device->render(buffer.data() + 2 * start, n, scale);
        }
        return result;
    }
    // Processes `in` in one render call and returns the result (effects).
    std::vector<float> run(std::vector<float> in, float scale = 1.0f) {
        device->render(in.data(), static_cast<int>(in.size() / 2), scale);
        return in;
    }
    // Renders `frames` frames from silence (instruments) and returns them.
    std::vector<float> play(int frames, int block = 1 << 30, float scale = 1.0f) {
        std::vector<float> buffer(2 * static_cast<std::size_t>(frames), 0.0f);
        render(buffer, block, scale);
        return buffer;
    }
};

inline double peakOf(const std::vector<float>& samples, std::size_t from = 0, std::size_t to = ~std::size_t{0}) {
    double p = 0;
    for (std::size_t i = from; i < samples.size() && i < to; ++i) p = std::max(p, std::fabs(double{samples[i]}));
    return p;
}

inline bool finiteSamples(const std::vector<float>& samples) {
    for (float s : samples)
        if (!std::isfinite(s)) return false;
    return true;
}

// A stereo buffer whose frame i is (left(i), right(i)).
template <typename L, typename R>
std::vector<float> stereo(int frames, L left, R right) {
    std::vector<float> b(2 * static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        b[2 * i] = left(i);
        b[2 * i + 1] = right(i);
    }
    return b;
}

}  // namespace vexa::synth::testing
