/*
 * Measures the real-time factor of device type 16 with one fixed row of settings.
 */
#include "device_bench_util.h"
#include "synth/devices/comb_reverb.h"

namespace vexa::synth {
namespace {

void BM_CombReverb(benchmark::State& state) {
    bench::effectRealTime(state, makeCombReverb, 16, {{200, 80, 180, 100, 0}});
}
BENCHMARK(BM_CombReverb);

}  // namespace
}  // namespace vexa::synth
