/*
 * Renders known signals through the comb reverb and checks gains, delays, bad input values, decay
 * and block handling against exact or bounded results. Each run starts from a fresh device, ticked
 * once to take in its single row, and renders an interleaved stereo buffer in place. Runs that are
 * compared need separate devices, because the combs keep their contents between render calls.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "device_harness.h"
#include "synth/devices/comb_reverb.h"

namespace vexa::synth {
namespace {

using testing::DeviceHarness;

DeviceHarness reverb(std::uint8_t dry, std::uint8_t wet, std::uint8_t room, std::uint8_t damping) {
    DeviceHarness h(makeCombReverb, 16, {{dry, wet, room, damping, 0}});
    h.tick();
    return h;
}

// Repeatable sines, different in each channel, so compared runs get identical input.
std::vector<float> noise(int frames) {
    return testing::stereo(
        frames, [](int i) { return std::sin(i * 0.37f) * 0.8f; }, [](int i) { return std::cos(i * 0.11f) * 0.5f; });
}

TEST(CombReverb, WetZeroPassesTheDryGainOnly) {
    auto h = reverb(128, 0, 200, 90);
    auto in = noise(3000);
    auto out = in;
    EXPECT_EQ(h.render(out), 1);
    for (std::size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], in[i] * (128 / 255.0f)) << i;
}

// With damping 254 a comb outputs almost only what comes back out of its line (1/255 of the
// input leaks through at once). Even-length combs
// return a channel to itself length / 2 frames later; odd ones cross the channels.
TEST(CombReverb, CombLengthDecidesTheChannelCrossing) {
    // Comb lengths count interleaved samples. A left impulse at index 0 leaves the 1139 comb at
    // index 1139, frame 569 right; a right impulse at index 1 leaves it at 1140, frame 570 left.
    struct Case {
        int inputChannel;
        int firstLeft;
        int firstRight;
    } cases[] = {
        {0, 1116 / 2, (1139 - 1) / 2},  // left in: comb 0 to the left, comb 1 to the right
        {1, (1139 + 1) / 2, 1116 / 2},  // right in: comb 1 crosses to the left one frame later
    };
    for (const Case& c : cases) {
        auto h = reverb(0, 254, 0, 254);
        std::vector<float> buffer(2 * 1000, 0.0f);
        buffer[c.inputChannel] = 1.0f;
        h.render(buffer);
        for (int channel = 0; channel < 2; ++channel) {
            const int first = channel == 0 ? c.firstLeft : c.firstRight;
            // Frame 0 is left out because the direct leak lands there.
            for (int i = 1; i < first; ++i) ASSERT_LT(std::fabs(buffer[2 * i + channel]), 1e-20f) << i;
            EXPECT_NEAR(buffer[2 * first + channel], 254.0f / 255 * 254.0f / 255, 1e-6f) << "input " << c.inputChannel;
        }
    }
}

TEST(CombReverb, QuietNaNIsSilencedAtTheInput) {
    const float quiet = std::numeric_limits<float>::quiet_NaN();
    for (float bad : {quiet, -quiet}) {
        auto clean = reverb(200, 180, 254, 60);
        auto poisoned = reverb(200, 180, 254, 60);
        auto a = noise(4000);
        auto b = a;
        // Zeros at the same samples make equality prove that a NaN counts as exactly 0. Index 10
        // is frame 5 left, 21 is frame 10 right.
        a[10] = 0.0f;
        a[21] = 0.0f;
        b[10] = bad;
        b[21] = bad;
        clean.render(a);
        poisoned.render(b);
        ASSERT_TRUE(testing::finiteSamples(b));
        EXPECT_EQ(a, b);
    }
}

TEST(CombReverb, InfinityAndSignallingNaNPassIntoTheCombs) {
    const float signalling = std::bit_cast<float>(0x7FA00000u);
    for (float bad : {std::numeric_limits<float>::infinity(), signalling}) {
        auto h = reverb(0, 254, 0, 254);
        std::vector<float> buffer(2 * 600, 0.0f);
        buffer[0] = bad;
        h.render(buffer);
        // Frame 558 is 1116 / 2, where comb 0 first returns the left input.
        EXPECT_FALSE(std::isfinite(buffer[2 * 558])) << bad;
    }
}

TEST(CombReverb, RoomAtMaximumStillDecaysWithoutInput) {
    auto h = reverb(0, 254, 254, 128);
    std::vector<float> buffer(2 * 44100, 0.0f);
    buffer[0] = buffer[1] = 1.0f;
    h.render(buffer);
    std::vector<float> tail(2 * 44100 * 4, 0.0f);
    EXPECT_EQ(h.render(tail), 1);
    // Compares the first and last of four seconds rendered without input.
    const double p0 = testing::peakOf(tail, 0, 2 * 44100);
    const double p1 = testing::peakOf(tail, tail.size() - 2 * 44100);
    EXPECT_GT(p1, 0.0);
    EXPECT_LT(p1, p0 * 0.5);
}

TEST(CombReverb, BlockSizeDoesNotChangeTheOutput) {
    auto a = reverb(100, 200, 180, 100);
    auto b = reverb(100, 200, 180, 100);
    auto x = noise(5000);
    auto y = x;
    a.render(x);
    // Blocks of 37 leave a last block of 5 frames; the other run is one call.
    b.render(y, 37);
    EXPECT_EQ(x, y);
}

}  // namespace
}  // namespace vexa::synth
