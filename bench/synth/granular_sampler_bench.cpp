// Types 21 and 23 with two note columns. Argument: density (0 = a grain every frame, 128
// grains per voice; 4 = a grain every ~1380 frames).
#include "sampler_bench_util.h"
#include "synth/devices/sample_extra.h"
#include "platform/samples/wave_format.h"

namespace vexa::synth::bench {
namespace {

std::vector<std::uint8_t> granularSong(bool bank, std::uint8_t density) {
    DeviceRecipe d;
    d.type = bank ? 23 : 21;
    d.voiceColumns = 2;
    const int params = bank ? 17 : 16;
    const int shift = bank ? 1 : 0;
    std::vector<std::uint8_t> row(params + 2, 0);
    row[0] = density;
    row[1] = 128;            // position
    row[2] = 20;             // position spread
    row[3] = 200;            // level
    row[4] = 60;             // level spread
    row[5] = 200;            // pan spread
    if (bank) row[6] = 100;  // pitch spread
    row[6 + shift] = 90;     // grain attack
    row[7 + shift] = 90;     // grain decay
    row[8 + shift] = 180;    // grain sustain
    row[9 + shift] = 100;    // grain hold
    row[10 + shift] = 90;    // grain release
    row[13 + shift] = 254;   // sustain
    row[14 + shift] = 254;   // hold
    for (int r = 0; r < 64; ++r) {
        row[params] = r % 8 == 0 ? 0x41 : 0;
        row[params + 1] = r % 8 == 4 ? 0x48 : 0;
        d.rows.push_back(row);
    }
    const auto format = platform::gsmWaveFormat(44100);
    if (bank) {
        d.extra = bankExtra({1, 60, 0, 1000, 80000});
    } else {
        std::vector<std::int16_t> pcm(88200);
        for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = benchTone(i);
        d.extra = granularRawExtra(format, 1, pcm);
    }
    SongBuilder b;
    b.connect(b.add(d), 0);
    return b.build();
}

void BM_GranularSampler(benchmark::State& state) {
    renderRealTimeWith(state, granularSong(false, static_cast<std::uint8_t>(state.range(0))), {});
}
BENCHMARK(BM_GranularSampler)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_BankGranularSampler(benchmark::State& state) {
    ToneBank bank(88200);
    renderRealTimeWith(state, granularSong(true, static_cast<std::uint8_t>(state.range(0))), {nullptr, &bank});
}
BENCHMARK(BM_BankGranularSampler)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexa::synth::bench
