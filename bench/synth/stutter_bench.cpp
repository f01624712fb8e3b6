/*
 * Times the stutter device under three parameter rows, one per benchmark. The single tick comes
 * before the loop, so every timed block runs on the same row.
 */
#include "device_bench_util.h"
#include "synth/devices/stutter.h"

namespace vexa::synth {
namespace {

void BM_StutterGate(benchmark::State& state) { bench::effectRealTime(state, makeStutter, 19, {{1, 4}}); }
void BM_StutterSlowDown(benchmark::State& state) {
    bench::effectRealTime(state, makeStutter, 19, {{4, 1, 1, 0, 0, 0, 180, 32}});
}
void BM_StutterCrusher(benchmark::State& state) { bench::effectRealTime(state, makeStutter, 19, {{3, 1, 1, 0, 8, 4}}); }
BENCHMARK(BM_StutterGate);
BENCHMARK(BM_StutterSlowDown);
BENCHMARK(BM_StutterCrusher);

}  // namespace
}  // namespace vexa::synth
