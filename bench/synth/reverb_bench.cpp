// Real-time factor of one device at typical settings, run directly on a test signal.
#include "device_bench_util.h"
#include "synth/devices/reverb.h"

namespace vexa::synth {
namespace {

void BM_Reverb(benchmark::State& state) { bench::effectRealTime(state, makeReverb, 22, {{120, 160, 220, 80, 150}}); }
BENCHMARK(BM_Reverb);

}  // namespace
}  // namespace vexa::synth
