// The echo (type 5) and the modulated delay (type 8) at typical settings, run directly on a block of noise: real-time factor of one device.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "synth/devices/delay_effects.h"

namespace vexa::synth::bench {
namespace {

void runDevice(benchmark::State& state, int type, std::unique_ptr<Device> (*make)(const DeviceInit&),
               std::vector<std::uint8_t> params) {
    SynthEnvironment env;
    SampleServices services;
    DeviceInit init{env, type, 1, 0, params, {}, services};
    auto device = make(init);
    device->tick();
    constexpr int kFrames = 1024;
    std::vector<float> input(2 * kFrames), buffer(2 * kFrames);
    for (int i = 0; i < 2 * kFrames; ++i) input[i] = static_cast<float>((i * 7919) % 2000) / 1000.0f - 1.0f;
    std::int64_t frames = 0;
    for (auto _ : state) {
        std::memcpy(buffer.data(), input.data(), sizeof(float) * buffer.size());
        device->render(buffer.data(), kFrames, 1.0f);
        benchmark::DoNotOptimize(buffer.data());
        frames += kFrames;
    }
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsRate);
}

void BM_Echo(benchmark::State& state) { runDevice(state, 5, makeEcho, {200, 200, 120, 120, 90, 120, 0, 0, 110, 110}); }
BENCHMARK(BM_Echo);

void BM_ModulatedDelay(benchmark::State& state) { runDevice(state, 8, makeModulatedDelay, {20, 120, 1}); }
BENCHMARK(BM_ModulatedDelay);

}  // namespace
}  // namespace vexa::synth::bench
