#pragma once
// Shared pieces of the synth benchmarks: a song renderer and a counter of real-time factor.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "synth/offline_render.h"
#include "synth/song.h"
#include "synth/song_builder.h"
#include "synth/song_renderer.h"

namespace vexa::synth::bench {

inline std::unique_ptr<SongRenderer> loadForBench(const std::vector<std::uint8_t>& blob) {
    SongReadResult result = readSong(blob);
    if (!result) return nullptr;
    auto renderer = std::make_unique<SongRenderer>(std::move(*result.song));
    renderer->allocateBuffers();
    return renderer;
}

// Renders the song in 1024-frame blocks and reports how many times faster than real time.
inline void renderRealTime(benchmark::State& state, const std::vector<std::uint8_t>& blob) {
    auto renderer = loadForBench(blob);
    if (!renderer) {
        state.SkipWithError("song did not load");
        return;
    }
    OfflineRender offline(*renderer, 1024);
    std::vector<float> out(2 * 4410);
    std::int64_t frames = 0;
    for (auto _ : state) {
        offline.render(out.data(), 4410);
        benchmark::DoNotOptimize(out.data());
        frames += 4410;
    }
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsRate);
}

}  // namespace vexa::synth::bench
