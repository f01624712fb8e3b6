// Type 18: four note columns retriggering 2-second samples every row (8 voices busy).
#include "sampler_bench_util.h"
#include "synth/devices/sample_extra.h"
#include "platform/samples/wave_format.h"

namespace vexa::synth::bench {
namespace {

void BM_SampleKit(benchmark::State& state) {
    const auto format = platform::gsmWaveFormat(44100);
    std::vector<KitSampleRecipe> samples;
    // ToneDecoder ignores the encoded bytes and fills the whole output with a tone, so the 65 zero
    // bytes do not affect the sound.
    for (int s = 0; s < 4; ++s)
        samples.push_back({s, {format.begin(), format.end()}, std::vector<std::uint8_t>(65, 0), 88200});
    DeviceRecipe kit;
    kit.type = 18;
    kit.voiceColumns = 4;
    kit.extra = kitExtra(samples);
    const std::uint8_t notes[] = {0x41, 0x45, 0x48, 0x4A};
    for (int r = 0; r < 256; ++r) {
        std::vector<std::uint8_t> row;
        for (int c = 0; c < 4; ++c) {
            // Each column takes five bytes, so a row has 20. In row 1, column 2, the sum 3 picks
            // note 0x4A and, being divisible by 3, command 9 with argument 64; other sums give
            // 0xFF.
            const std::uint8_t cmd = (r + c) % 3 == 0 ? 9 : 0xFF;
            row.insert(row.end(), {notes[(r + c) % 4], static_cast<std::uint8_t>(c), 100, cmd, 64});
        }
        kit.rows.push_back(row);
    }
    SongBuilder b;
    b.connect(b.add(kit), 0);
    ToneDecoder decoder;
    renderRealTimeWith(state, b.build(), {&decoder, nullptr});
}
BENCHMARK(BM_SampleKit)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexa::synth::bench
