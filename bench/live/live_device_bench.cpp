// A device played live as a plugin host plays it: CPU time per second of audio for the
// compiled-in song's heaviest instrument (its unison synth with the most unison voices times
// note columns, with its first row's settings and every column holding a note) at host blocks
// of 64, 128 and 1024 frames, in the exact mode (rows rendered whole, as the song renders them)
// and the low-latency mode (the host's blocks). "worst_block_ms" is the most CPU time one host
// block took: in the exact mode a whole row's work falls into the block where the row starts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "data/compiled_song.h"
#include "live/device_block.h"
#include "live/live_device.h"
#include "synth/audio_format.h"
#include "synth/device_types.h"
#include "synth/song.h"

namespace vexa::live::bench {
namespace {

struct Heaviest {
    int slot = -1;
    int voices = 0;
    std::vector<int> values;
    int tempo = 0, rowsPerBeat = 0;
};

Heaviest heaviestInstrument() {
    Heaviest h;
    const auto read = synth::readSong(data::compiledSong());
    if (!read) return h;
    const synth::Song& song = *read.song;
    h.tempo = song.tempo;
    h.rowsPerBeat = song.rowsPerBeat;
    int best = -1;
    for (int slot = 1; slot < song.deviceCount; ++slot) {
        const synth::DeviceBlock& b = song.blocks[slot];
        if (b.type != 20) continue;
        const auto rows = song.rows(b);
        const int unison = rows.empty() ? 1 : std::max<int>(1, rows[0]);  // column 0, row 0
        if (unison * b.voiceColumns <= best) continue;
        best = unison * b.voiceColumns;
        h.slot = slot;
        h.voices = b.voiceColumns;
        const DeviceSettings settings = settingsOfSlot(song, slot);
        h.values.assign(settings.values.begin(), settings.values.begin() + synth::parameterColumns(b.type));
    }
    return h;
}

// This thread's CPU time: a busy machine's preemptions do not count.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

void BM_HeaviestInstrument(benchmark::State& state) {
    static const Heaviest h = heaviestInstrument();
    if (h.slot < 0) {
        state.SkipWithError("no unison synth in the compiled-in song");
        return;
    }
    const int block = static_cast<int>(state.range(0));
    const bool exact = state.range(1) != 0;
    LiveDevice device(20, h.voices, {});
    for (std::size_t j = 0; j < h.values.size(); ++j)
        if (h.values[j] >= 0) device.setParameter(static_cast<int>(j), h.values[j]);
    device.setTiming(h.tempo, h.rowsPerBeat);
    device.setExact(exact);
    std::vector<float> left(static_cast<std::size_t>(block)), right(static_cast<std::size_t>(block));
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {left.data(), right.data()};
    const int chords[2][3] = {{57, 60, 64}, {62, 65, 69}};
    int chord = 0;
    double worst = 0.0;
    for (auto _ : state) {
        // One second of audio; the chord changes every second.
        for (int c = 0; c < h.voices; ++c) device.noteOff(chords[chord][c % 3] + 12 * (c / 3));
        chord ^= 1;
        for (int c = 0; c < h.voices; ++c) device.noteOn(chords[chord][c % 3] + 12 * (c / 3), 100);
        for (int done = 0; done < synth::kSampleRate; done += block) {
            const double start = threadSeconds();
            device.run(in, out, std::min(block, synth::kSampleRate - done));
            worst = std::max(worst, threadSeconds() - start);
            benchmark::DoNotOptimize(left.data());
        }
    }
    state.counters["worst_block_ms"] = worst * 1000.0;
    state.counters["block_budget_ms"] = 1000.0 * block / synth::kSampleRate;
    state.SetLabel(exact ? "exact, per second of audio" : "low latency, per second of audio");
}

BENCHMARK(BM_HeaviestInstrument)
    ->ArgsProduct({{64, 128, 1024}, {1, 0}})
    ->ArgNames({"block", "exact"})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
}  // namespace vexa::live::bench
