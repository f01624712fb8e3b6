#include "device_bench_util.h"
#include "synth/devices/saw_synth.h"

namespace vexa::synth {
namespace {

// Four note columns of chords through a swept low-pass: up to eight voices, sixteen saws.
void BM_SawSynth(benchmark::State& state) {
    const std::uint8_t chords[4][4] = {{0x41, 0x45, 0x48, 0x51},
                                       {0x43, 0x46, 0x4A, 0x53},
                                       {0x3A, 0x41, 0x45, 0x4A},
                                       {0xFF, 0xFF, 0xFF, 0xFF}};
    std::vector<std::vector<std::uint8_t>> rows;
    for (int r = 0; r < 16; ++r) {
        std::vector<std::uint8_t> row = {128, 132, 5, 20, 150, 10, 30, 1, 60, 120, 50, 200, 40};
        for (std::uint8_t n : chords[r % 4]) row.push_back(n);
        rows.push_back(row);
    }
    bench::instrumentRealTime(state, makeSawSynth, 17, rows, 4);
}
BENCHMARK(BM_SawSynth);

}  // namespace
}  // namespace vexa::synth
