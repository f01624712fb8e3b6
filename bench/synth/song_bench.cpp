// The compiled-in song from start to end, as `vexa-song render` cuts its blocks, on 1, 2 and 4
// threads. Pin the benchmark to the cores it may use (taskset -c 0-3) to see what those
// cores give; "vs_1_thread" is the speed-up over the one-thread render of the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "data/compiled_song.h"
#include "synth/offline_render.h"
#include "synth/song.h"
#include "synth/song_renderer.h"
#include "synth/song_timing.h"

namespace vexa::synth::bench {
namespace {

double oneThreadSeconds = 0.0;

void BM_CompiledInSong(benchmark::State& state) {
    const auto blob = data::compiledSong();
    SongReadResult read = readSong(blob);
    if (!read) {
        state.SkipWithError("the compiled-in song did not load");
        return;
    }
    const int threads = static_cast<int>(state.range(0));
    const std::int64_t frames = framesForRows(*read.song, read.song->songLength);
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto renderer = std::make_unique<SongRenderer>(*read.song);
        renderer->allocateBuffers();
        renderer->setThreads(threads);
        OfflineRender offline(*renderer);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        offline.renderBlocks(frames, [](const float* block, int, std::uint8_t) { benchmark::DoNotOptimize(block); });
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    seconds /= static_cast<double>(state.iterations());
    if (threads == 1) oneThreadSeconds = seconds;
    state.counters["realtime"] = static_cast<double>(frames) / 44100.0 / seconds;
    if (oneThreadSeconds > 0.0) state.counters["vs_1_thread"] = oneThreadSeconds / seconds;
}
BENCHMARK(BM_CompiledInSong)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vexa::synth::bench
