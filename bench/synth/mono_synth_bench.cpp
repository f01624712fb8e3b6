#include "device_bench_util.h"
#include "synth/devices/mono_synth.h"

namespace vexa::synth {
namespace {

// Low-pass with a cutoff envelope, a new note every row (the last one then keeps sounding).
void BM_MonoSynth(benchmark::State& state) {
    std::vector<std::vector<std::uint8_t>> rows;
    for (std::uint8_t n : {0x41, 0x45, 0x48, 0x4A, 0x51, 0x0, 0x4A, 0x48})
        rows.push_back({2, 1, 200, 150, 140, 1, 40, 150, 60, 80, n});
    bench::instrumentRealTime(state, makeMonoSynth, 3, rows, 0, 3000);
}
BENCHMARK(BM_MonoSynth);

}  // namespace
}  // namespace vexa::synth
