/*
 * Measures the comb filter's real-time factor on a fixed two-tone signal, using one parameter row.
 */
#include "device_bench_util.h"
#include "synth/devices/comb_filter.h"

namespace vexa::synth {
namespace {

void BM_CombFilter(benchmark::State& state) { bench::effectRealTime(state, makeCombFilter, 25, {{40, 200, 60}}); }
BENCHMARK(BM_CombFilter);

}  // namespace
}  // namespace vexa::synth
