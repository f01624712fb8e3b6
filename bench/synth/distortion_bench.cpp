/*
 * Measures the clipper, compressor and wavefolder separately: each benchmark builds its own device
 * and ticks a single parameter row once before the timed loop starts.
 */
#include "device_bench_util.h"
#include "synth/devices/distortion.h"

namespace vexa::synth {
namespace {

void BM_Clipper(benchmark::State& state) { bench::effectRealTime(state, makeClipper, 2, {{100, 200}}); }
void BM_Compressor(benchmark::State& state) { bench::effectRealTime(state, makeCompressor, 6, {{80, 4, 30}}); }
void BM_Wavefolder(benchmark::State& state) { bench::effectRealTime(state, makeWavefolder, 15, {{60, 100, 200}}); }
BENCHMARK(BM_Clipper);
BENCHMARK(BM_Compressor);
BENCHMARK(BM_Wavefolder);

}  // namespace
}  // namespace vexa::synth
