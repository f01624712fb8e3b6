#pragma once
// Runs one effect device on its own over a fixed test signal, for the per-device benchmarks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "device_harness.h"

namespace vexa::synth::bench {

// Processes 4410-frame blocks of a two-tone test signal and reports the real-time factor.
inline void effectRealTime(benchmark::State& state, testing::DeviceMaker maker, int type,
                           const std::vector<std::vector<std::uint8_t>>& rows) {
    testing::DeviceHarness h(maker, type, rows);
    h.tick();
    const int frames = 4410;
    const auto signal = testing::stereo(
        frames, [](int i) { return 0.7f * std::sin(i * 0.031f); },
        [](int i) { return 0.5f * std::sin(i * 0.017f + 1.0f); });
    std::vector<float> buffer(signal.size());
    std::int64_t done = 0;
    for (auto _ : state) {
        std::memcpy(buffer.data(), signal.data(), signal.size() * sizeof(float));
        h.device->render(buffer.data(), frames, 1.0f);
        benchmark::DoNotOptimize(buffer.data());
        done += frames;
    }
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(done) / 44100.0, benchmark::Counter::kIsRate);
}

// Renders an instrument, ticking a new row every `rowFrames` frames; when the rows run out the
// device starts again from its first row (outside the timing). Reports the real-time factor.
inline void instrumentRealTime(benchmark::State& state, testing::DeviceMaker maker, int type,
                               const std::vector<std::vector<std::uint8_t>>& rows, int voiceColumns = 0,
                               int rowFrames = 6422) {
    auto h = std::make_unique<testing::DeviceHarness>(maker, type, rows, voiceColumns);
    std::vector<float> buffer(2 * 1024);
    std::int64_t done = 0;
    int left = 0;
    int row = 0;
    for (auto _ : state) {
        if (left <= 0) {
            if (row == static_cast<int>(rows.size())) {
                state.PauseTiming();
                h = std::make_unique<testing::DeviceHarness>(maker, type, rows, voiceColumns);
                row = 0;
                state.ResumeTiming();
            }
            h->tick();
            ++row;
            left = rowFrames;
        }
        const int n = left < 1024 ? left : 1024;
        h->device->render(buffer.data(), n, 1.0f);
        benchmark::DoNotOptimize(buffer.data());
        left -= n;
        done += n;
    }
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(done) / 44100.0, benchmark::Counter::kIsRate);
}

}  // namespace vexa::synth::bench
