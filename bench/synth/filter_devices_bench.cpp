// Real-time factor of one device at typical settings, run directly on a test signal.
#include "device_bench_util.h"
#include "synth/devices/filter_devices.h"

namespace vexa::synth {
namespace {

void BM_ResonantFilter(benchmark::State& state) { bench::effectRealTime(state, makeResonantFilter, 4, {{2, 20, 60}}); }
BENCHMARK(BM_ResonantFilter);

void BM_Equalizer(benchmark::State& state) {
    bench::effectRealTime(state, makeEqualizer, 9, {{160, 100, 140, 80, 60, 40, 100, 120, 60}});
}
BENCHMARK(BM_Equalizer);

}  // namespace
}  // namespace vexa::synth
