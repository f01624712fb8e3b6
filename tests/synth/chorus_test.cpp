/*
 * Feeds impulses and repeatable noise through the chorus device and checks its output against
 * hand-worked delays and against a plain version of its formula. Each test builds a device from
 * one parameter row, which is ticked in before the first render. Delay lines and phases then carry
 * over between renders, so tests that compare settings or block lengths use a new device for each.
 * Buffers are interleaved, left at 2 * n and right at 2 * n + 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "device_harness.h"
#include "song_fixture.h"
#include "synth/devices/chorus.h"

namespace vexa::synth {
namespace {

using Row = std::vector<std::uint8_t>;

// The tick in the constructor puts the single row into effect, so a test can render at once. The
// row is given by position and its last byte is the number of taps.
struct Direct : testing::DeviceHarness {
    explicit Direct(Row params) : DeviceHarness(makeChorus, 24, {params}) { tick(); }
};

// A fixed start value makes each call return the same samples, in -0.5 up to but not including
// 0.5. The top 24 bits of s fit a float exactly. With equal sides the generator still steps for
// the right sample, so the left channel is the same in both modes.
std::vector<float> noise(int frames, bool sameOnBothSides = false) {
    std::vector<float> v(2 * frames);
    std::uint32_t s = 7;
    for (int i = 0; i < 2 * frames; ++i) {
        s = s * 1664525u + 1013904223u;
        v[i] = (sameOnBothSides && (i & 1)) ? v[i - 1] : static_cast<float>(s >> 8) / 16777216.0f - 0.5f;
    }
    return v;
}

// The dry signal is added inside each tap, so with no taps even a dry level of 200 gives silence.
TEST(Chorus, ZeroTapsSilences) {
    Direct c({200, 200, 100, 50, 100, 80, 30, 0});
    EXPECT_EQ(testing::peak(c.run(noise(1000))), 0.0);
}

TEST(Chorus, DepthZeroIsAFixedDelayOfBasePlusOne) {
    struct Case {
        int delay;
        int frames;  // base + 1, rounded down
    };
    for (const Case& k : std::vector<Case>{{0, 1}, {85, 4705}}) {  // 85 / 255 x 14112 = 4704
        Direct c({0, 254, static_cast<std::uint8_t>(k.delay), 0, 0, 120, 1, 1});
        std::vector<float> in(2 * 6000, 0.0f);
        in[0] = 1.0f;
        const auto out = c.run(in);
        const float wet = 254 / 255.0f;
        EXPECT_NEAR(out[2 * k.frames], wet, 1e-3) << k.delay;
        for (int n = 0; n < 6000; ++n)
            if (n != k.frames && n != k.frames - 1) {
                // A delay a hair above a whole number of frames blends a trace of the impulse into
                // the frame before, so that frame is left out. The rest must be exactly 0.
                ASSERT_EQ(out[2 * n], 0.0f) << k.delay << " " << n;
            }
    }
}

TEST(Chorus, EachTapAddsItsOwnDrySignal) {
    for (int taps = 1; taps <= 6; ++taps) {
        Direct c({100, 0, 60, 30, 0, 50, 40, static_cast<std::uint8_t>(taps)});
        const auto in = noise(200);
        const auto out = c.run(in);
        for (std::size_t i = 0; i < in.size(); ++i) {
            float expected = 0.0f;
            // With wet at 0 each tap adds the input times 100 / 255, so six taps give about 2.35
            // times the input. Adding in a loop, rather than multiplying by taps, keeps the
            // rounding close to a sum over taps.
            for (int j = 0; j < taps; ++j) expected += 0.0f * 0.0f + in[i] * (100 / 255.0f);
            ASSERT_NEAR(out[i], expected, 1e-6) << taps << " " << i;
        }
    }
}

// A spread of 1 means no phase offset between the sides, so equal input must give equal bits. At
// 200 the offset is 199 / 255 * 1.57, about 1.23 radians. The limit of 3000 leaves room for the
// first frames, where the taps still read silence.
TEST(Chorus, SpreadOneGivesIdenticalChannels) {
    Direct c({80, 200, 10, 120, 100, 90, 1, 3});
    const auto out = c.run(noise(5000, true));
    for (int n = 0; n < 5000; ++n) ASSERT_EQ(out[2 * n], out[2 * n + 1]) << n;
    Direct d({80, 200, 10, 120, 100, 90, 200, 3});
    const auto spread = d.run(noise(5000, true));
    int differ = 0;
    for (int n = 0; n < 5000; ++n) differ += spread[2 * n] != spread[2 * n + 1];
    EXPECT_GT(differ, 3000);
}

TEST(Chorus, UndefinedAndEdgeSettingsStayFinite) {
    struct Case {
        const char* name;
        Row params;
    };
    const std::vector<Case> cases = {
        {"taps above 6 plays as 6", {100, 150, 120, 100, 200, 100, 50, 200}},
        {"negative delays read ahead", {100, 150, 0, 254, 200, 254, 254, 6}},
        {"full feedback and depth", {254, 254, 254, 254, 254, 254, 254, 6}},
        {"spread 0", {100, 150, 30, 200, 100, 100, 0, 4}},
    };
    for (const Case& k : cases) {
        Direct c(k.params);
        std::vector<float> out;
        // Six blocks of one second on the same device run well past the two seconds a delay line
        // holds, so wrapping and built-up feedback are covered.
        for (int block = 0; block < 6; ++block) {
            const auto o = c.run(noise(44100));
            out.insert(out.end(), o.begin(), o.end());
        }
        EXPECT_TRUE(testing::allFinite(out)) << k.name;
    }
    Row six = {100, 150, 120, 100, 200, 100, 50, 6}, many = six;
    many[Chorus::taps] = 200;
    Direct a(six), b(many);
    EXPECT_EQ(a.run(noise(3000)), b.run(noise(3000)));
}


// The chorus as its formula reads, frame by frame, every tap's sine from std::sin: the device
// gives the same bits in blocks of any length (its chunks of frames must not show).
std::vector<float> plainChorus(const Row& p, std::vector<float> buffer) {
    // The test compares bits, so the order of the operations and the mix of float and double are
    // part of the formula. Regrouping a term can change the last bit.
    const float dry = p[Chorus::dry] / 255.0f, wet = p[Chorus::wet] / 255.0f;
    const float delay = p[Chorus::delay] / 255.0f, depth = p[Chorus::depth] / 255.0f;
    const float feedback = p[Chorus::feedback] / 255.0f;
    const float rate = p[Chorus::rate] / 255.0f / 44100.0f * 10.0f;
    // A spread of 254 gives 253 / 255 * 1.57, about 1.56 radians, added to the right side's sine
    // only.
    const float spread = (p[Chorus::spread] - 1) / 255.0f * 3.14f * 0.5f;
    const int taps = std::min<int>(p[Chorus::taps], kChorusMaxTaps);
    const std::uint32_t length = 88200;
    std::vector<std::vector<float>> lines(2 * taps, std::vector<float>(length, 0.0f));
    std::vector<double> phase(2 * taps, 0.0);
    std::vector<std::uint32_t> position(2 * taps, 0);
    for (std::size_t n = 0; n < buffer.size() / 2; ++n)
        for (int c = 0; c < 2; ++c) {
            const float x = buffer[2 * n + c];
            float sum = 0.0f;
            for (int j = 0; j < taps; ++j) {
                const int t = 2 * j + c;
                // Each further tap is 141.12 frames shorter than the one before, so at a small
                // delay the later taps have a negative base.
                const float base = (delay - j / 100.0f) * 14112.0f;
                phase[t] += rate;
                const double sine = std::sin(phase[t] + (c == 1 ? spread : 0.0));
                const float d = static_cast<float>(sine * (static_cast<double>(base) * depth) + 1.0 + base);
                // floor rather than a cast, which would round a negative delay towards zero: -0.5
                // must give k = -1 and a fraction of 0.5.
                const int k = static_cast<int>(std::floor(d));
                // Adding the length before the remainder undoes an unsigned wrap: position 0 with
                // k = 5 gives 88195. A negative k lands ahead of the write position.
                const std::uint32_t from = position[t] - static_cast<std::uint32_t>(k) + length;
                const float a = lines[t][from % length], b = lines[t][(from + 1) % length];
                const float out1 = (a + (b - a) * (d - static_cast<float>(k))) * wet + x * dry;
                // Written after both reads, so a read at the current position still sees what was
                // stored one full turn ago.
                lines[t][position[t]] = out1 * feedback + x;
                position[t] = (position[t] + 1) % length;
                sum += out1;
            }
            buffer[2 * n + c] = sum;
        }
    return buffer;
}

TEST(Chorus, EqualsThePlainFormulaInBlocksOfAnyLength) {
    const std::vector<Row> settings = {
        {100, 200, 0, 40, 220, 254, 90, 6},     // delays of a frame or two, fed back
        {100, 200, 13, 254, 200, 254, 254, 6},  // tap 6, right side: down to 1 frame near frame 14000
        {120, 150, 0, 254, 200, 254, 254, 6},   // negative delays read ahead
        {80, 200, 60, 120, 100, 90, 30, 3},
    };
    // 16000 frames are enough for the second setting to reach its shortest delay: at rate 254 the
    // right side's sine gets to -1 near frame 13965.
    const auto in = noise(16000);
    for (const Row& p : settings) {
        const auto expected = plainChorus(p, in);
        // 255 and 257 do not divide 16000, so a remainder is left at the end as well: 16000 = 62 *
        // 255 + 190.
        for (int block : {16000, 1, 255, 257, 1000}) {
            Direct c(p);
            auto out = in;
            c.render(out, block);
            ASSERT_EQ(out, expected) << "delay " << int(p[Chorus::delay]) << ", blocks of " << block;
        }
    }
}

}  // namespace
}  // namespace vexa::synth
