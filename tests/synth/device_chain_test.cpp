#include <gtest/gtest.h>

#include "song_fixture.h"

namespace vexa::synth {
namespace {

using testing::device;

// The effect chain of the compiled-in song's last stages, fed by a poly synth: the devices
// come out of the factory, render by their type's rule and route to the master bus.
TEST(DeviceChain, SynthThroughCompressorIntoCombReverbLeavesATail) {
    SongBuilder b;
    b.tempo(120, 4);  // 5512 frames per row
    std::vector<std::vector<std::uint8_t>> notes = {
        {128, 2, 0, 200, 150, 135, 1, 10, 150, 0, 5, 1, 80, 100, 40, 200, 40, 0x41},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    const int synth = b.add(device(7, notes, 1, 1, 2));
    const int compressor = b.add(device(6, {{60, 4, 30}}));
    const int reverb = b.add(device(16, {{200, 120, 200, 80, 0}}));
    b.connect(synth, compressor).connect(compressor, reverb).connect(reverb, 0);
    const int row = 5512;
    const auto out = testing::renderSong(b.build(), 8 * row, 1000);
    ASSERT_TRUE(testing::allFinite(out));
    auto peakOfRow = [&](int r) {
        return testing::peak(std::vector<float>(out.begin() + 2 * r * row, out.begin() + 2 * (r + 1) * row));
    };
    EXPECT_GT(peakOfRow(0), 0.1);
    // The synth's range ends after row 2 and the compressor then has no input, but the
    // reverb renders in every block: its tail goes on, decaying.
    EXPECT_GT(peakOfRow(3), 0.0);
    EXPECT_GT(peakOfRow(5), 0.0);
    EXPECT_LT(peakOfRow(7), peakOfRow(3));
}

}  // namespace
}  // namespace vexa::synth
