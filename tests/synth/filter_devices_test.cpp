/*
 * Checks the resonant filter and the equalizer by sending sines through them and comparing either
 * exact samples or the peak that remains once the start-up has passed. Each frequency gets its own
 * device, since filter state carries over between renders. The state test also reads the filter's
 * internals directly, and one equalizer test uses a bare state-variable filter as its reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "device_harness.h"
#include "song_fixture.h"
#include "synth/devices/filter_devices.h"

namespace vexa::synth {
namespace {

using Row = std::vector<std::uint8_t>;

// A device built from row-major rows (short rows padded with 0xFF), ticked once.
struct Direct : testing::DeviceHarness {
    Direct(int type, std::vector<Row> rows, int)
        : DeviceHarness(type == 4 ? makeResonantFilter : makeEqualizer, type, rows) {
        tick();
    }
};

// Both channels carry the same sine with peak 0.5, the level that the thresholds below are
// measured against.
std::vector<float> sine(double hz, int frames) {
    std::vector<float> v(2 * frames);
    for (int n = 0; n < frames; ++n)
        v[2 * n] = v[2 * n + 1] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * n / 44100));
    return v;
}

// Only the second half counts, so the filter's initial transient does not raise the peak. For
// 20000 frames that is frame 10000 onwards.
double tailPeak(const std::vector<float>& v) {
    return testing::peak(std::vector<float>(v.begin() + static_cast<long>(v.size() / 2), v.end()));
}

TEST(ResonantFilter, ModeZeroPassesUnchanged) {
    Direct f(4, {{0, 40, 200}}, 3);
    const auto in = sine(300, 2000);
    EXPECT_EQ(f.run(in), in);
}

TEST(ResonantFilter, WithoutCutoffOrResonanceEveryModeIsSilent) {
    for (int mode = 1; mode <= 4; ++mode) {
        // The missing bytes are padded with 0xFF, which keeps the previous value, so cutoff and
        // resonance stay at their initial state.
        Direct f(4, {{static_cast<std::uint8_t>(mode)}}, 3);  // cutoff and resonance never given
        EXPECT_LT(testing::peak(f.run(sine(300, 4000))), 1e-15) << mode;
    }
}

TEST(ResonantFilter, ModesSelectTheirOutputs) {
    struct Case {
        int mode;
        bool lowPasses, highPasses;  // whether 100 Hz and 8 kHz inputs come through
    };
    // cutoff 6 x 172.9 = 1038 Hz, resonance 0.2.
    const std::vector<Case> cases = {{1, true, false}, {2, false, true}, {4, true, true}};
    for (const Case& c : cases) {
        Direct low(4, {{static_cast<std::uint8_t>(c.mode), 6, 51}}, 3);
        Direct high(4, {{static_cast<std::uint8_t>(c.mode), 6, 51}}, 3);
        const double l = tailPeak(low.run(sine(100, 20000)));
        const double h = tailPeak(high.run(sine(8000, 20000)));
        EXPECT_EQ(l > 0.2, c.lowPasses) << c.mode << " " << l;
        EXPECT_EQ(h > 0.2, c.highPasses) << c.mode << " " << h;
    }
    // The band-pass passes its centre (f = sin(pi fc / 88200) puts it near fc / 4) and drops
    // far-off frequencies.
    Direct band(4, {{3, 6, 51}}, 3), off(4, {{3, 6, 51}}, 3);
    // The centre is near 1038 / 4 = 260 Hz. A ratio is tested because the band-pass level at the
    // centre is not fixed here.
    EXPECT_GT(tailPeak(band.run(sine(260, 20000))), 5 * tailPeak(off.run(sine(8000, 20000))));
}

TEST(ResonantFilter, ModeAboveFourIsSilenceAndFiniteEverywhere) {
    for (int mode : {5, 9, 254}) {
        Direct f(4, {{static_cast<std::uint8_t>(mode), 100, 100}}, 3);
        EXPECT_EQ(testing::peak(f.run(sine(300, 2000))), 0.0) << mode;
    }
    // The corners of the cutoff and resonance ranges must not make the high-pass run away.
    for (int cutoff : {0, 127, 254})
        for (int resonance : {0, 254}) {
            Direct f(4, {{2, static_cast<std::uint8_t>(cutoff), static_cast<std::uint8_t>(resonance)}}, 3);
            EXPECT_TRUE(testing::allFinite(f.run(sine(5000, 20000)))) << cutoff << " " << resonance;
        }
}

TEST(ResonantFilter, ChangingTheCutoffKeepsTheState) {
    Direct f(4, {{1, 20, 100}, {0xFF, 40}, {0xFF, 0xFF, 0xFF}}, 3);
    // Rendering first fills low and band, so the comparisons after the tick show that a new setup
    // leaves them alone.
    f.run(sine(200, 500));
    auto& dev = static_cast<ResonantFilter&>(*f.device);
    const float low = dev.filter(0).low, band = dev.filter(0).band;
    const float fBefore = dev.filter(0).f;
    dev.tick();
    EXPECT_EQ(dev.filter(0).low, low);
    EXPECT_EQ(dev.filter(0).band, band);
    EXPECT_NE(dev.filter(0).f, fBefore);
    // Both filters must receive the same coefficients from one row.
    EXPECT_EQ(dev.filter(1).f, dev.filter(0).f);
    EXPECT_EQ(dev.filter(1).q, dev.filter(0).q);
    const float fAfter = dev.filter(0).f;
    dev.tick();  // a row without cutoff or resonance: no new setup
    EXPECT_EQ(dev.filter(0).f, fAfter);
}

TEST(Equalizer, AllNeutralReturnsTheInputExactly) {
    Direct eq(9, {{128, 128, 128, 100, 200, 30, 250, 150, 10}}, 9);
    std::vector<float> in = sine(440, 5000);
    // Stepping by 3 alternates between the channels, so left and right differ and some samples
    // reach 0.85.
    for (std::size_t i = 0; i < in.size(); i += 3) in[i] *= -1.7f;
    EXPECT_EQ(eq.run(in), in);
}

TEST(Equalizer, LowAmountZeroIsThePureHighPass) {
    Direct eq(9, {{0, 128, 128, 150, 100, 30, 200, 150, 10}}, 9);
    StateVariableFilter ref;
    // The first band's frequency byte counts in steps of 2 Hz, so 150 means 300 Hz. Mode 2 is the
    // high-pass, and one filter runs over the interleaved samples.
    ref.setup(150 * 2.0f, 100 / 255.0f);
    const auto in = sine(700, 3000);
    const auto out = eq.run(in);
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(out[i], ref.process(in[i], 2)) << i;  // shared state: L, R, L...
}

TEST(Equalizer, BoostAndCutMoveTheirBands) {
    struct Case {
        Row params;
        double hz;
        bool louder;
    };
    // Three band amounts come first, then a frequency and resonance pair for each band. Amount 128
    // is neutral, higher boosts and lower cuts. Bands 2 and 3 use steps of about 172.9 Hz: 5 gives
    // 865 Hz and 40 gives 6.9 kHz.
    const std::vector<Case> cases = {
        {{200, 128, 128, 100, 50, 30, 50, 100, 50}, 80, true},   // low boost (band 1 at 200 Hz)
        {{128, 128, 0, 100, 50, 30, 50, 40, 50}, 9000, false},   // high cut (band 3 at 6.9 kHz)
        {{128, 0, 128, 100, 50, 5, 200, 100, 50}, 865, false},   // mid cut at 865 Hz
        {{128, 250, 128, 100, 50, 5, 200, 100, 50}, 865, true},  // mid boost at 865 Hz
    };
    for (const Case& c : cases) {
        Direct eq(9, {c.params}, 9);
        const double p = tailPeak(eq.run(sine(c.hz, 30000)));
        // The two limits leave a gap around the input peak of 0.5, so a band that changes nothing
        // fails one of the checks.
        EXPECT_EQ(p > 0.55, c.louder) << c.hz << " " << p;
        EXPECT_EQ(p < 0.45, !c.louder) << c.hz << " " << p;
    }
}

}  // namespace
}  // namespace vexa::synth
