/*
 * Exercises a percussion synth with three sources, A, B and C, each started by its own hit byte in
 * the settings row. A test builds rows with kit() or hitsOnly(), loads them with tick() and then
 * renders; the hit sounds in the render after the tick and its byte is cleared. The tests cover
 * that cycle, the order in which B and C draw from one noise sequence, the pitch refresh that
 * restarts with each block, and extreme settings.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "device_harness.h"
#include "synth/devices/percussion_synth.h"

namespace vexa::synth {
namespace {

using testing::DeviceHarness;
using Row = std::vector<std::uint8_t>;
using P = PercussionSynth;

// A kick-like setting for A, a snare-like one for B and C, with the given hits.
Row kit(std::uint8_t hitA, std::uint8_t hitB, std::uint8_t hitC) {
    // The hits are the last three of 17 bytes and act as levels out of 255; 0 means no hit.
    return {20, 6, 40, 200, 60, 100, 10, 128, 30, 50, 50, 20, 40, 10, hitA, hitB, hitC};
}
// 0xFF in the other columns keeps the sound settings of the row before.
Row hitsOnly(std::uint8_t hitA, std::uint8_t hitB, std::uint8_t hitC) {
    Row r(17, 0xFF);
    r[P::aHit] = hitA;
    r[P::bHit] = hitB;
    r[P::cHit] = hitC;
    return r;
}

TEST(PercussionSynth, SilentBeforeTheFirstHitButReportsOutput) {
    DeviceHarness h(makePercussionSynth, 1, {kit(0, 0, 0)});
    h.tick();
    std::vector<float> buffer(2 * 1000, 0.3f);  // routed input is overwritten
    // The result is 1 although nothing sounds, because no source has ended yet. Once hits have
    // played out it becomes 0, as the zero-time test shows.
    EXPECT_EQ(h.render(buffer, 100), 1);
    EXPECT_EQ(testing::peakOf(buffer), 0.0);
}

TEST(PercussionSynth, AHitPlaysOnceAndIsConsumed) {
    DeviceHarness h(makePercussionSynth, 1, {kit(200, 0, 0), hitsOnly(0xFF, 0xFF, 0xFF), hitsOnly(200, 0xFF, 0xFF)});
    h.tick();
    auto first = h.play(44100, 1024);
    EXPECT_EQ(h.device->parameter(P::aHit), 0);
    EXPECT_GT(testing::peakOf(first), 0.1);
    // 60 / 256 s is about 10336 frames, so from frame 40000 on A has long finished.
    EXPECT_EQ(testing::peakOf(first, 2 * 40000), 0.0) << "A's decay lasts 60 / 256 s";
    h.tick();  // 0xFF keeps the consumed 0: nothing plays
    EXPECT_EQ(testing::peakOf(h.play(10000)), 0.0);
    h.tick();  // the row sets it again
    EXPECT_GT(testing::peakOf(h.play(10000)), 0.1);
}

TEST(PercussionSynth, ZeroTimesLastOneFrame) {
    Row row = kit(254, 254, 254);
    row[P::aDecayTime] = row[P::bDecayTime] = row[P::cDecayTime] = 0;
    row[P::aSweepTime] = row[P::bSweepTime] = 0;
    DeviceHarness h(makePercussionSynth, 1, {row});
    h.tick();
    std::vector<float> buffer(2 * 100, 0.0f);
    EXPECT_EQ(h.render(buffer), 1);
    ASSERT_TRUE(testing::finiteSamples(buffer));
    EXPECT_NE(buffer[0], 0.0f);
    // Index 2 is the left sample of frame 1, so the whole sound must fit into frame 0.
    EXPECT_EQ(testing::peakOf(buffer, 2), 0.0);
    EXPECT_EQ(h.render(buffer), 0) << "every source has ended";
    EXPECT_TRUE(testing::finiteSamples(buffer));
}

// C takes its noise value from the shared reader before B does.
TEST(PercussionSynth, NoiseIsTakenByCBeforeB) {
    Row row = kit(0, 127, 254);
    row[P::bMix] = 0;  // B pure noise
    row[P::bDecayShape] = 0;
    row[P::cDecayShape] = 0;
    DeviceHarness h(makePercussionSynth, 1, {row});
    h.tick();
    auto out = h.play(2);
    SynthEnvironment& env = h.env();
    const float shape0 = env.curveBlend(0, 0.0f);
    for (int i = 0; i < 2; ++i) {
        // Each frame uses two noise values: C takes 1 and B takes 2 in frame 0, then 3 and 4 in
        // frame 1. Swapping the two sources would change both sums.
        const float c = 254.0f / 255.0f * (shape0 * (env.noise(1 + 2 * i) - 0.5f) * 2.0f);
        const float b = 127.0f / 255.0f * (shape0 * ((env.noise(2 + 2 * i) - 0.5f) * 2.0f));
        ASSERT_FLOAT_EQ(out[2 * i], c + b) << i;
        if (i == 0) {
            EXPECT_EQ(out[0], (c + 0.0f) + b);
        }
    }
}

TEST(PercussionSynth, MixZeroIsPureNoise) {
    auto render = [](std::uint8_t frequency) {
        Row row = kit(0, 200, 0);
        row[P::bMix] = 0;
        row[P::bFrequency] = frequency;
        DeviceHarness h(makePercussionSynth, 1, {row});
        h.tick();
        return h.play(3000);
    };
    // A new device on each call restarts the noise at the same point, so the two renders can be
    // equal. The peak check rules out two silent buffers.
    EXPECT_EQ(render(10), render(200));
    EXPECT_GT(testing::peakOf(render(10)), 0.1);
}

// The pitches are refreshed every 8 frames counted from each block's start.
TEST(PercussionSynth, ControlRateRestartsWithEveryBlock) {
    auto render = [](int block) {
        DeviceHarness h(makePercussionSynth, 1, {kit(254, 0, 0)});
        h.tick();
        return h.play(4000, block);
    };
    const auto whole = render(4000);
    // Blocks of 8 and 800 frames end on a multiple of 8, so their refreshes fall on the same
    // frames as in one long block.
    EXPECT_EQ(render(8), whole);
    EXPECT_EQ(render(800), whole);
    const auto odd = render(13);
    // These 26 samples are the 13 frames of the first block, with refreshes at 0 and 8 in both
    // renders. The next refresh comes at frame 13 in one and 16 in the other.
    EXPECT_EQ(std::vector<float>(odd.begin(), odd.begin() + 26), std::vector<float>(whole.begin(), whole.begin() + 26));
    EXPECT_NE(odd, whole) << "frame 13 takes a fresh pitch";
}

TEST(PercussionSynth, UndefinedSettingsStayFinite) {
    const Row rows[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 254, 254, 254},
        {254, 254, 0, 254, 1, 254, 254, 254, 0, 254, 1, 254, 1, 254, 254, 254, 254},
        {254, 0, 254, 0, 254, 0, 254, 0, 254, 0, 254, 0, 254, 0, 1, 1, 1},
    };
    for (const Row& row : rows) {
        DeviceHarness h(makePercussionSynth, 1, {row});
        h.tick();
        // 1001 is 125 x 8 + 1, so each full block cuts its last refresh period short after one
        // frame.
        auto out = h.play(50000, 1001);
        EXPECT_TRUE(testing::finiteSamples(out));
    }
}

}  // namespace
}  // namespace vexa::synth
