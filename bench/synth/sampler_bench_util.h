#pragma once
// Sample sources for the sampler benchmarks: the device's cost does not depend on where its
// samples came from, so a tone stands in for the GSM decoder and the sound bank.
#include <cmath>

#include "bench_util.h"
#include "platform/samples/sample_services.h"

namespace vexa::synth::bench {

inline std::int16_t benchTone(std::size_t i) {
    return static_cast<std::int16_t>(std::sin(0.05 * static_cast<double>(i)) * 12000.0 + std::sin(0.13 * i) * 4000.0);
}

class ToneDecoder : public platform::SampleDecoder {
public:
    std::size_t decodeGsm(std::span<const std::uint8_t>, std::span<const std::uint8_t>,
                          std::span<std::int16_t> out) const override {
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = benchTone(i);
        return out.size() * 2;
    }
};

class ToneBank : public platform::SoundBank {
public:
    explicit ToneBank(std::size_t length) : length_(length) {}
    bool readWave(std::uint32_t, std::vector<std::int16_t>& samples) const override {
        samples.resize(length_);
        for (std::size_t i = 0; i < length_; ++i) samples[i] = benchTone(i);
        return true;
    }

private:
    std::size_t length_;
};

// renderRealTime with sample services, over the first 10 s of the song only: the song is
// started again (outside the timing) every 10 s, so the figure never measures a song whose
// notes have all ended.
inline void renderRealTimeWith(benchmark::State& state, const std::vector<std::uint8_t>& blob,
                               const platform::SampleServices& services) {
    SongReadResult result = readSong(blob);
    if (!result) {
        state.SkipWithError("song did not load");
        return;
    }
    const Song song = std::move(*result.song);
    auto start = [&] {
        auto renderer = std::make_unique<SongRenderer>(song, services);
        renderer->allocateBuffers();
        return renderer;
    };
    auto renderer = start();
    auto offline = std::make_unique<OfflineRender>(*renderer, 1024);
    std::vector<float> out(2 * 4410);
    std::int64_t frames = 0;
    for (auto _ : state) {
        if (offline->framesRendered() >= 10 * 44100) {
            state.PauseTiming();
            offline.reset();
            renderer = start();
            offline = std::make_unique<OfflineRender>(*renderer, 1024);
            state.ResumeTiming();
        }
        offline->render(out.data(), 4410);
        benchmark::DoNotOptimize(out.data());
        frames += 4410;
    }
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsRate);
}

}  // namespace vexa::synth::bench
