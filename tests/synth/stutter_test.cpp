/*
 * Runs ramps and sines through a Stutter device and compares the output frame by frame with a
 * formula for each mode. The first byte of a row picks the mode: 1 gates, 2 loops, 3 crushes, 4
 * slows down, and the other values tried pass the input through. A tick must come before rendering
 * so that the row takes effect. Counters and recordings live on between render calls, which is why
 * several tests split the signal into small or odd blocks.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "device_harness.h"
#include "synth/devices/stutter.h"

namespace vexa::synth {
namespace {

using testing::DeviceHarness;
using Row = std::vector<std::uint8_t>;

// Left channel i / 1000, right channel -i / 1000: every frame is distinct.
std::vector<float> ramp(int frames, int offset = 0) {
    return testing::stereo(
        frames, [offset](int i) { return (i + offset) / 1000.0f; },
        [offset](int i) { return -(i + offset) / 1000.0f; });
}

// Ticks once, so only the first row plays. The default block size exceeds any buffer used here,
// which leaves the render unsplit.
std::vector<float> run(const std::vector<Row>& rows, int frames, int block = 1 << 30) {
    DeviceHarness h(makeStutter, 19, rows);
    h.tick();
    auto buffer = ramp(frames);
    EXPECT_EQ(h.render(buffer, block), 1);
    return buffer;
}

TEST(Stutter, GateWithTheShortestPeriodFadesOutOnly) {
    auto out = run({{1, 1}}, 400);
    const auto in = ramp(400);
    for (int i = 0; i < 400; ++i) {
        // The half-period is 88 frames, so a full cycle is 176. The fade loses 1/100 a frame and
        // would need 100 frames to reach zero, but the closed half ends after 88: its last frame,
        // 175, still has gain (100 - 87) / 100 = 0.13.
        const int r = i % 176;
        const float gain = r < 88 ? 1.0f : (100 - (r - 88)) / 100.0f;
        ASSERT_FLOAT_EQ(out[2 * i], in[2 * i] * gain) << i;
        ASSERT_FLOAT_EQ(out[2 * i + 1], in[2 * i + 1] * gain) << i;
    }
    EXPECT_FLOAT_EQ(out[2 * 175] / in[2 * 175], 0.13f);
}

TEST(Stutter, GateWithALongPeriodFadesOutIsSilentAndFadesIn) {
    auto out = run({{1, 3}}, 2 * 264);  // half-period 264
    const auto in = ramp(2 * 264);
    // The closed half runs from 264 to 527. The fade-out reaches zero at 264 + 100 = 364, and the
    // fade-in follows (frame - 428) / 100, ending at 0.99 just before the next cycle opens.
    struct Case {
        int frame;
        float gain;
    } cases[] = {{263, 1.0f}, {264, 1.0f}, {300, 0.64f}, {363, 0.01f},
                 {364, 0.0f}, {428, 0.0f}, {429, 0.01f}, {527, 0.99f}};
    for (const Case& c : cases) EXPECT_NEAR(out[2 * c.frame], in[2 * c.frame] * c.gain, 1e-6f) << c.frame;
}

TEST(Stutter, LoopStyles) {
    const int L = 88;
    const auto in = ramp(600);
    {
        auto out = run({{2, 1, 1, 0}}, 600);  // repeat
        for (int i = 0; i < 600; ++i) ASSERT_EQ(out[2 * i], in[2 * (i % L)]) << i;
    }
    {
        auto out = run({{2, 1, 1, 1}}, 600);  // forwards, then backwards from capture[L]
        for (int i = 0; i < 600; ++i) {
            // The backward pass reads L, L - 1, down to 1, never 0, so the recording has to keep
            // one frame more than the loop length.
            const int k = i % L;
            const int from = i % (2 * L) < L ? k : L - k;
            ASSERT_EQ(out[2 * i + 1], in[2 * from + 1]) << i;
        }
        EXPECT_EQ(out[2 * 3 * L], in[2 * L]);  // capture[L], once per cycle
    }
    {
        auto out = run({{2, 1, 1, 2}}, 600);  // any other style passes through
        EXPECT_EQ(out, in);
    }
}

TEST(Stutter, CrusherQuantisesTowardZeroAndHolds) {
    auto signal = [](int i) { return std::sin(i * 0.1f) * 0.3f; };
    {
        DeviceHarness h(makeStutter, 19, {{3, 1, 1, 0, 0, 1}});
        h.tick();
        auto buffer = testing::stereo(300, signal, signal);
        h.render(buffer);
        for (int i = 0; i < 300; ++i) ASSERT_EQ(buffer[2 * i], std::trunc(signal(i) * 65536.0f) / 65536.0f) << i;
    }
    {
        DeviceHarness h(makeStutter, 19, {{3, 1, 1, 0, 4, 3}});
        h.tick();
        auto buffer = testing::stereo(300, signal, signal);
        h.render(buffer, 7);
        for (int i = 0; i < 300; ++i) {
            // Each group of three frames repeats its first one. Blocks of 7 are no multiple of 3,
            // so the held value and its counter must survive from one render call to the next.
            const float held = signal(i - i % 3);
            const float q = std::trunc(std::trunc(held * 65536.0f) / 16.0f) * 16.0f / 65536.0f;
            ASSERT_EQ(buffer[2 * i], q) << i;
        }
    }
}

TEST(Stutter, SlowDownAtFullRateReproducesTheInput) {
    auto out = run({{4, 1, 1, 0, 0, 0, 254, 4}}, 3000, 500);
    const auto in = ramp(3000);
    for (std::size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], in[i], 1e-6f) << i;
}

TEST(Stutter, SlowDownAtRateZeroRestartsEverySegment) {
    // The last byte counts segments in units of 8 frames: 10 gives 80, longer than the 64-frame
    // crossfade, so at offset 70 only the new head is heard.
    const int S = 10 * 8;
    auto out = run({{4, 1, 1, 0, 0, 0, 0, 10}}, 5 * S);
    const auto in = ramp(5 * S);
    for (int seg = 1; seg < 5; ++seg) {
        const int start = seg * S;
        // the new head at 0 fades in over 64 frames against the old head one segment on
        EXPECT_FLOAT_EQ(out[2 * start], in[2 * S]);
        EXPECT_FLOAT_EQ(out[2 * (start + 70)], in[2 * 70]);
    }
}

TEST(Stutter, TriggerIsConsumedAndEveryTriggerRestarts) {
    DeviceHarness h(makeStutter, 19, {{2, 1, 2}, {2}, {255}});  // loop of 176 frames
    h.tick();
    auto first = ramp(100);
    h.render(first);
    h.tick();  // the same value again: the loop restarts and records afresh
    auto second = ramp(100, 500);
    const auto secondIn = second;
    h.render(second);
    EXPECT_EQ(second, secondIn) << "the first 176 frames play what is being recorded";
    h.tick();  // 255: the loop runs on and repeats the second recording
    auto third = ramp(176, 9000);
    h.render(third);
    // The second recording had played 100 frames before this block, so frame 76 is where its
    // counter reaches the loop length of 176.
    EXPECT_EQ(third[2 * 76], secondIn[0]);  // counter 176: the loop starts over
    EXPECT_EQ(static_cast<Stutter&>(*h.device).mode(), 2);
}

TEST(Stutter, OtherModesPassThrough) {
    for (std::uint8_t mode : {0, 5, 254}) {
        auto out = run({{mode}}, 200);
        EXPECT_EQ(out, ramp(200)) << int(mode);
    }
}

// Zero divisors are taken as 1; huge crush steps hold 0. Nothing may be non-finite.
TEST(Stutter, UndefinedSettingsGiveFiniteDocumentedOutput) {
    struct Case {
        Row row;
        Row same;  // the row it must sound like, or empty
    } cases[] = {
        {{1, 0}, {1, 1}},
        {{2, 1, 0}, {2, 1, 1}},
        {{3, 1, 1, 0, 2, 0}, {3, 1, 1, 0, 2, 1}},
        {{4, 1, 1, 0, 0, 0, 100, 0}, {4, 1, 1, 0, 0, 0, 100, 1}},
        {{3, 1, 1, 0, 254, 1}, {}},
        {{3, 1, 1, 0, 62, 1}, {}},
        {{4, 1, 1, 0, 0, 7, 30, 254}, {}},
    };
    for (const Case& c : cases) {
        auto out = run({c.row}, 30000, 4096);
        ASSERT_TRUE(testing::finiteSamples(out));
        if (!c.same.empty()) {
            EXPECT_EQ(out, run({c.same}, 30000, 4096)) << int(c.row[0]);
        }
    }
    // With a step this large, every input value truncates to zero.
    EXPECT_EQ(testing::peakOf(run({{3, 1, 1, 0, 254, 1}}, 100)), 0.0);
}

TEST(Stutter, SlowDownRunsPastTheRecordingIntoSilence) {
    DeviceHarness h(makeStutter, 19, {{4, 1, 1, 0, 0, 0, 200, 254}});
    h.tick();
    std::vector<float> buffer(2 * 44100);
    for (int block = 0; block < 4; ++block) {
        // The offset continues the ramp across the four seconds, so no block repeats earlier input
        // and a stale read would show.
        buffer = ramp(44100, block * 44100);
        h.render(buffer, 1000);
        ASSERT_TRUE(testing::finiteSamples(buffer));
    }
    EXPECT_EQ(testing::peakOf(buffer, buffer.size() - 2000), 0.0) << "heads beyond 2 s read nothing";
}

}  // namespace
}  // namespace vexa::synth
