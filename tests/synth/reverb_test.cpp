/*
 * Checks the reverb's dry path, its wet tail, its stability and the float mode it leaves set. Most
 * tests run a lone device through Direct and measure the output. The tail test renders a whole
 * song instead, because it depends on the renderer still calling the reverb once its source is
 * quiet. Samples alternate left and right, so frame n starts at index 2 * n.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "device_harness.h"
#include "song_fixture.h"
#include "synth/devices/reverb.h"
#include "synth/devices/unison_synth.h"

namespace vexa::synth {
namespace {

using Row = std::vector<std::uint8_t>;

// The row holds dry, wet, room, damping and diffusion in that order; the constructor ticks once so
// that the row is applied before the first run.
struct Direct : testing::DeviceHarness {
    explicit Direct(Row params) : DeviceHarness(makeReverb, 22, {params}) { tick(); }
};

std::vector<float> impulse(int frames) {
    std::vector<float> v(2 * frames, 0.0f);
    v[0] = 1.0f;
    v[1] = -0.5f;
    return v;
}

double energy(const std::vector<float>& v, int from, int to) {
    double e = 0;
    for (int i = 2 * from; i < 2 * to; ++i) e += static_cast<double>(v[i]) * v[i];
    return e;
}

TEST(Reverb, WetZeroPassesTheDrySignalScaled) {
    Direct r({200, 0, 200, 100, 150});
    std::vector<float> in(2 * 3000);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::sin(0.01f * i) * 0.8f;
    const auto out = r.run(in);
    // Exact equality: dry 200 scales by about 0.784, and at i = 0, where the input is sin(0), only
    // the 1e-24 offset remains.
    for (std::size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], in[i] * (200 / 255.0f) + 1e-24f) << i;
}

TEST(Reverb, WetOnlyIsSilentUntilTheShortestCombAnswers) {
    Direct r({0, 254, 200, 50, 150});
    const auto out = r.run(impulse(4000));
    EXPECT_LT(energy(out, 0, 1116), 1e-30);
    EXPECT_GT(std::fabs(out[2 * 1116]), 0.1);  // the 1116-frame comb, through the all-passes
    EXPECT_GT(std::fabs(out[2 * 1116 + 1]), 0.05);
}

TEST(Reverb, TailLengthFollowsTheRoom) {
    struct Case {
        int room, damping;
        // A lower bound where sustains is true, an upper bound otherwise.
        double lateToEarly;  // energy of frames 40000..44100 relative to 0..4100, at least/most
        bool sustains;
    };
    for (const Case& c : std::vector<Case>{{254, 0, 0.5, true}, {120, 100, 1e-6, false}}) {
        Direct r({0, 254, static_cast<std::uint8_t>(c.room), static_cast<std::uint8_t>(c.damping), 120});
        const auto out = r.run(impulse(44100));
        const double ratio = energy(out, 40000, 44100) / energy(out, 0, 4100);
        if (c.sustains)
            EXPECT_GT(ratio, c.lateToEarly) << c.room;
        else
            EXPECT_LT(ratio, c.lateToEarly) << c.room;
        EXPECT_TRUE(testing::allFinite(out));
    }
}

TEST(Reverb, TailContinuesAfterItsSourceStops) {
    // An instrument playing during row 1 only, into the reverb: the reverb runs in every block.
    SongBuilder b;
    b.tempo(120, 4);
    Row patch(UnisonSynth::columnCount, 0);
    patch[UnisonSynth::unison] = 2;
    patch[UnisonSynth::wave1] = 2;
    patch[UnisonSynth::level1] = 254;
    patch[UnisonSynth::transpose1] = 128;
    patch[UnisonSynth::sustain] = 254;
    patch[UnisonSynth::hold] = 10;
    patch.push_back(0x41);
    const int synth = b.add(testing::device(20, {patch}, 1, 1, 1));
    const int reverb = b.add(testing::device(22, {{0, 200, 230, 40, 150}}));
    b.connect(synth, reverb).connect(reverb, 0);
    // 120 beats of 4 rows are 480 rows a minute, and a minute is 60 * 44100 = 2646000 frames, so a
    // row is 5512 frames after truncation.
    const int row = 2646000 / 480;
    const auto out = testing::renderSong(b.build(), 4 * row, 1000);
    // Starts at frame 2 * 5512 + 2000 = 13024; with dry at 0 and the synth routed only into the
    // reverb, what sounds here is wet signal.
    std::vector<float> tail(out.begin() + 2 * (2 * row + 2000), out.end());
    EXPECT_GT(testing::peak(tail), 1e-3);
}

TEST(Reverb, ExtremeSettingsStayFinite) {
    for (const Row& p : std::vector<Row>{{254, 254, 254, 0, 254}, {0, 254, 254, 254, 254}, {0, 0, 0, 0, 0}}) {
        Direct r(p);
        std::vector<float> in(2 * 20000);
        for (std::size_t i = 0; i < in.size(); ++i) in[i] = (i % 7 == 0) ? 100.0f : -30.0f;
        EXPECT_TRUE(testing::allFinite(r.run(in)));
    }
}

#if defined(__SSE__)
TEST(Reverb, RenderTreatsDenormalsAsZero) {
    Direct r({100, 100, 100, 100, 100});
    r.run(impulse(4));
    // Read after run has returned, so the mode must outlast the render call on this thread.
    EXPECT_EQ(_mm_getcsr() & 0x8040u, 0x8040u);  // DAZ and FTZ
}
#endif

}  // namespace
}  // namespace vexa::synth
