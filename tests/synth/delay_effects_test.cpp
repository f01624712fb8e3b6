/*
 * Feeds impulses, ramps and steady signals to the echo and the modulated delay and reads delay
 * times and levels from the frames where the signal comes back. Constructing the wrapper already
 * ticks the device once, so its row is in force before the first render. Later renders on the same
 * object continue with the delay lines as they were left, which the tail test relies on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "device_harness.h"
#include "song_fixture.h"
#include "synth/devices/delay_effects.h"

namespace vexa::synth {
namespace {

using Row = std::vector<std::uint8_t>;

struct Direct : testing::DeviceHarness {
    Direct(int type, Row params) : DeviceHarness(type == 5 ? makeEcho : makeModulatedDelay, type, {params}) { tick(); }
};

std::vector<float> impulse(int frames, float left = 1.0f, float right = 0.5f) {
    std::vector<float> v(2 * frames, 0.0f);
    v[0] = left;
    v[1] = right;
    return v;
}

// Echo: left dry, right dry, left wet, right wet, left time, right time, -, -, left fb, right fb.
TEST(Echo, FeedbackSetsHowTheEchoRepeats) {
    struct Case {
        int feedback;
        float second;  // level of the second echo relative to the first
    };
    // Feedback 128 makes the second echo 128 / 255, about 0.502, of the first; feedback 0 leaves a
    // single echo.
    for (const Case& c : std::vector<Case>{{0, 0.0f}, {254, 254 / 255.0f}, {128, 128 / 255.0f}}) {
        const auto fb = static_cast<std::uint8_t>(c.feedback);
        Direct e(5, {0, 0, 254, 254, 3, 5, 0, 0, fb, fb});
        const auto out = e.run(impulse(5000));
        const float wet = 254 / 255.0f;
        EXPECT_FLOAT_EQ(out[2 * 1020], wet) << c.feedback;             // left: 3 x 340 frames
        EXPECT_FLOAT_EQ(out[2 * 1700 + 1], 0.5f * wet) << c.feedback;  // right: 5 x 340
        EXPECT_NEAR(out[2 * 2040], wet * c.second, 1e-6) << c.feedback;
        EXPECT_NEAR(out[2 * 3400 + 1], 0.5f * wet * c.second, 1e-6) << c.feedback;
        // Left echoes fall on multiples of 1020 frames, and the fifth, at 5100, lies beyond the
        // buffer. Every other frame after the first must be silent.
        for (int n = 1; n < 5000; ++n)
            if (n != 1020 && n != 2040 && n != 3060 && n != 4080) {
                ASSERT_LT(std::fabs(out[2 * n]), 1e-20) << c.feedback << " frame " << n;
            }
    }
}

TEST(Echo, DryAndTheTailWithoutInput) {
    Direct e(5, {200, 100, 254, 254, 1, 1, 7, 7, 200, 200});
    const auto first = e.run(impulse(100));
    EXPECT_FLOAT_EQ(first[0], 200 / 255.0f);
    EXPECT_FLOAT_EQ(first[1], 0.5f * 100 / 255.0f);
    const auto silent = e.run(std::vector<float>(2 * 2000, 0.0f));  // nothing routed in any more
    // Time 1 is 340 frames and 100 were already rendered, so the first two echoes arrive at frames
    // 240 and 580 of this call.
    EXPECT_GT(std::fabs(silent[2 * (340 - 100)]), 0.5);
    EXPECT_GT(std::fabs(silent[2 * (680 - 100)]), 0.5);
}

TEST(Echo, TimeZeroIsAOneFrameLine) {
    Direct e(5, {0, 0, 254, 254, 0, 0, 0, 0, 0, 0});
    const auto out = e.run(impulse(10));
    EXPECT_LT(std::fabs(out[0]), 1e-20);
    EXPECT_FLOAT_EQ(out[2], 254 / 255.0f);
    EXPECT_LT(std::fabs(out[4]), 1e-20);
    // The right line is 254 x 340 = 86360 frames long, so 100000 frames of input also take it
    // through its first feedback pass.
    Direct loud(5, {254, 254, 254, 254, 0, 254, 0, 0, 254, 254});
    std::vector<float> in(2 * 100000, 0.7f);
    EXPECT_TRUE(testing::allFinite(loud.run(in)));
}

// Modulated delay: rate, depth, mode.
TEST(ModulatedDelay, DepthZeroReadsTheWholeLineBack) {
    Direct m(8, {100, 0, 0});
    std::vector<float> in(2 * 88300, 0.0f);
    in[2 * 5] = 1.0f;
    in[2 * 5 + 1] = 0.25f;  // the right input is not delayed
    const auto out = m.run(in);
    for (int n = 0; n < 88300; ++n) {
        // The impulse enters at frame 5 and returns 88200 frames later, two seconds at 44100 Hz.
        const float expected = n == 88205 ? 1.0f : 0.0f;
        ASSERT_NEAR(out[2 * n], expected, 1e-20) << n;
        ASSERT_NEAR(out[2 * n + 1], expected, 1e-20) << n;  // mode 0: the delayed left on both sides
    }
}

TEST(ModulatedDelay, ModesCombineTheDelayedLeftWithEachChannel) {
    struct Case {
        int mode;
        float (*combine)(float x, float w);
    };
    // x is the channel's own input and w the delayed left sample. Mode 4 multiplies relative to
    // the scale: at scale 2, x = w = 1 gives 0.5 x 0.5 x 2 = 0.5. Modes above 4 return the input.
    const std::vector<Case> cases = {
        {0, [](float, float w) { return w; }},
        {1, [](float x, float w) { return x + w; }},
        {2, [](float x, float w) { return x - w; }},
        {3, [](float x, float w) { return w - x; }},
        {4, [](float x, float w) { return (x / 2.0f) * (w / 2.0f) * 2.0f; }},
        {5, [](float x, float) { return x; }},
        {7, [](float x, float) { return x; }},
        {254, [](float x, float) { return x; }},
    };
    std::vector<float> in(2 * 3000);
    for (int n = 0; n < 3000; ++n) {
        in[2 * n] = static_cast<float>(std::sin(0.05 * n));
        in[2 * n + 1] = static_cast<float>(std::cos(0.031 * n));
    }
    // Mode 0 outputs w itself, so a device with the same rate and depth supplies the reference for
    // the other modes.
    Direct ref(8, {60, 100, 0});
    const auto delayed = ref.run(in, 2.0f);  // w for every frame
    for (const Case& c : cases) {
        Direct m(8, {60, 100, static_cast<std::uint8_t>(c.mode)});
        const auto out = m.run(in, 2.0f);
        // Clearing the lowest index bit selects the frame's left sample for both channels: i = 7
        // reads delayed[6].
        for (int i = 0; i < 6000; ++i) ASSERT_EQ(out[i], c.combine(in[i], delayed[i & ~1])) << c.mode << " " << i;
    }
}

TEST(ModulatedDelay, SweepsBetweenATenthAndTwiceTheDepth) {
    Direct m(8, {254, 254, 0});  // 10 Hz, depth 254: 25.4 .. 533.4 frames
    std::vector<float> in(2 * 20000, 0.0f);
    for (int n = 0; n < 20000; ++n) in[2 * n] = static_cast<float>(n);  // a ramp: w shows the delay
    const auto out = m.run(in);
    double least = 1e9, most = 0;
    // Starting at 1000, past the longest delay of about 534 frames, keeps reads off the line's
    // initial zeros. At 10 Hz a sweep takes 4410 frames, so the rest covers more than four sweeps.
    for (int n = 1000; n < 20000; ++n) {
        const double delay = n - out[2 * n];
        least = std::min(least, delay);
        most = std::max(most, delay);
    }
    EXPECT_NEAR(least, 0.1 * 254 + 1, 1.5);
    EXPECT_NEAR(most, 2.1 * 254 + 1, 1.5);
}

}  // namespace
}  // namespace vexa::synth
