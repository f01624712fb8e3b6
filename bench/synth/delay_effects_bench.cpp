// Real-time factor of one device at typical settings, run directly on a test signal.
#include "device_bench_util.h"
#include "synth/devices/delay_effects.h"

namespace vexa::synth {
namespace {

void BM_Echo(benchmark::State& state) {
    bench::effectRealTime(state, makeEcho, 5, {{200, 200, 120, 120, 90, 120, 0, 0, 110, 110}});
}
BENCHMARK(BM_Echo);

void BM_ModulatedDelay(benchmark::State& state) { bench::effectRealTime(state, makeModulatedDelay, 8, {{20, 120, 1}}); }
BENCHMARK(BM_ModulatedDelay);

}  // namespace
}  // namespace vexa::synth
