/*
 * Checks the comb filter's echo times, feedback, channel separation, length change and scaling on
 * short buffers worked out by hand. A row's first byte p gives a delay of 8 * p + 1 frames, and
 * the tests derive their echo positions from that. A tick puts the next row into effect while the
 * stored samples and the position stay, which the length test relies on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "device_harness.h"
#include "synth/devices/comb_filter.h"

namespace vexa::synth {
namespace {

using testing::DeviceHarness;

// The sides differ in pitch and level, so a leak or a swap between them shows.
std::vector<float> tone(int frames) {
    return testing::stereo(
        frames, [](int i) { return std::sin(i * 0.3f) * 0.5f; }, [](int i) { return std::cos(i * 0.05f) * 0.25f; });
}

TEST(CombFilter, AllZeroIsAOneFrameDelay) {
    DeviceHarness h(makeCombFilter, 25, {{0, 0, 0}});
    h.tick();
    const auto in = tone(500);
    auto out = in;
    EXPECT_EQ(h.render(out, 33), 1);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    // Two samples back is one frame back on the same side.
    for (std::size_t i = 2; i < in.size(); ++i) ASSERT_NEAR(out[i], in[i - 2], 1e-20f) << i;
}

TEST(CombFilter, FullFeedbackWithoutDampingEchoesForever) {
    DeviceHarness h(makeCombFilter, 25, {{3, 254, 0}});  // 25 frames
    h.tick();
    std::vector<float> buffer(2 * 25 * 400, 0.0f);
    buffer[0] = 1.0f;
    h.render(buffer);
    for (int echo = 1; echo < 400; ++echo) {
        // The first echo comes back at full level and each later one is scaled by 254 / 255, so
        // echo 399 is still at about 0.21.
        const float expected = std::pow(254.0f / 255.0f, static_cast<float>(echo - 1));
        ASSERT_NEAR(buffer[2 * 25 * echo], expected, 1e-4f) << echo;
        ASSERT_LT(std::fabs(buffer[2 * 25 * echo + 1]), 1e-20f);
    }
    // With no damping the echo stays on its own frame and nothing smears into the next.
    EXPECT_LT(std::fabs(buffer[2 * 26]), 1e-20f);
}

TEST(CombFilter, ChannelsNeverMix) {
    DeviceHarness both(makeCombFilter, 25, {{7, 200, 100}});
    both.tick();
    auto full = tone(3000);
    both.render(full);
    for (int channel = 0; channel < 2; ++channel) {
        DeviceHarness one(makeCombFilter, 25, {{7, 200, 100}});
        one.tick();
        auto buffer = tone(3000);
        // Silences the other side. The kept side must then match the full render bit for bit.
        for (int i = 0; i < 3000; ++i) buffer[2 * i + 1 - channel] = 0.0f;
        one.render(buffer);
        for (int i = 0; i < 3000; ++i) {
            ASSERT_EQ(buffer[2 * i + channel], full[2 * i + channel]) << i;
            ASSERT_LT(std::fabs(buffer[2 * i + 1 - channel]), 1e-20f) << i;
        }
    }
}

TEST(CombFilter, ShorterLengthReadsThePositionOnceMoreThenWraps) {
    DeviceHarness h(makeCombFilter, 25, {{100, 0, 0}, {1}});  // 801 frames, then 9
    h.tick();
    // Frame k writes k + 1 at position k mod 801; after 900 frames the position is 99.
    auto first = testing::stereo(
        900, [](int i) { return i + 1.0f; }, [](int) { return 0.0f; });
    // Feedback is 0, so the line holds just the input. Position 99 was last written at frame 99,
    // with 100, because frame 900 has not been rendered yet.
    h.render(first);
    h.tick();
    std::vector<float> second(2 * 4, 0.0f);
    h.render(second);
    EXPECT_EQ(second[0], 100.0f);  // position 99, beyond the new length, read once more
    EXPECT_EQ(second[2], 803.0f);  // then (99 + 1) mod 9 = 1, written at frame 802
    EXPECT_EQ(second[4], 804.0f);
}

TEST(CombFilter, ScaleDividesTheInputAndMultipliesTheOutput) {
    DeviceHarness a(makeCombFilter, 25, {{2, 150, 80}});
    DeviceHarness b(makeCombFilter, 25, {{2, 150, 80}});
    a.tick();
    b.tick();
    auto x = tone(400);
    auto y = x;
    for (float& s : y) s *= 2.0f;
    a.render(x);
    // The block length is larger than the buffer. Doubled input divided by the scale of 2 leaves
    // both filters with the same contents, so only the output differs, by that factor.
    b.render(y, 1 << 30, 2.0f);
    for (std::size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(y[i], 2.0f * x[i], 1e-6f);
}

}  // namespace
}  // namespace vexa::synth
