#include "device_bench_util.h"
#include "synth/devices/percussion_synth.h"

namespace vexa::synth {
namespace {

// A kick, snare and hat pattern: a hit in most rows, all three sources often overlapping.
void BM_PercussionSynth(benchmark::State& state) {
    std::vector<std::vector<std::uint8_t>> rows;
    for (int r = 0; r < 16; ++r) {
        const std::uint8_t kick = r % 4 == 0 ? 230 : 0;
        const std::uint8_t snare = r % 8 == 4 ? 200 : 0;
        rows.push_back({20, 6, 40, 200, 80, 100, 12, 100, 30, 50, 60, 20, 20, 10, kick, snare, 120});
    }
    bench::instrumentRealTime(state, makePercussionSynth, 1, rows);
}
BENCHMARK(BM_PercussionSynth);

}  // namespace
}  // namespace vexa::synth
