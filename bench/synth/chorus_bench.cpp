// Real-time factor of one device at typical settings, run directly on a test signal.
#include "device_bench_util.h"
#include "synth/devices/chorus.h"

namespace vexa::synth {
namespace {

void BM_ChorusFiveTaps(benchmark::State& state) {
    bench::effectRealTime(state, makeChorus, 24, {{128, 180, 60, 40, 60, 50, 100, 5}});
}
BENCHMARK(BM_ChorusFiveTaps);

}  // namespace
}  // namespace vexa::synth
