#include <gtest/gtest.h>

#include <cmath>

#include "device_harness.h"
#include "synth/devices/mono_synth.h"

namespace vexa::synth {
namespace {

using testing::DeviceHarness;
using Row = std::vector<std::uint8_t>;

constexpr std::uint8_t kC4 = 0x41;
constexpr std::uint8_t kA4 = 0x4A;
constexpr float kLevel = 254.0f / 255.0f;

// wave1 square at full level, wave2 silent, no filter, then the note column.
Row squareNote(std::uint8_t note) { return {1, 5, 254, 0, 128, 0, 0, 0, 0, 0, note}; }

DeviceHarness synth(const std::vector<Row>& rows) { return DeviceHarness(makeMonoSynth, 3, rows); }

TEST(MonoSynth, FirstBlockNoteOffIsHarmless) {
    auto h = synth({{}});
    h.tick();
    std::vector<float> buffer(2 * 500, 0.7f);  // routed input is replaced
    EXPECT_EQ(h.render(buffer, 100), 1);
    EXPECT_EQ(testing::peakOf(buffer), 0.0);
}

TEST(MonoSynth, NoteFadesInOverSixtyFrames) {
    auto h = synth({squareNote(kC4)});
    h.tick();
    auto out = h.play(150, 40);
    // C4 sounds an octave down: the square's first half-cycle lasts 168 frames.
    for (int k = 0; k < 150; ++k) {
        const float expected = kLevel * 0.5f * (k < 60 ? k / 60.0f : 1.0f);
        ASSERT_FLOAT_EQ(out[2 * k], expected) << k;
        ASSERT_EQ(out[2 * k + 1], out[2 * k]);
    }
}

TEST(MonoSynth, NoteOffFadesOutOverSixHundredFrames) {
    auto h = synth({squareNote(kA4), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}});
    h.tick();
    h.play(1000);
    h.tick();
    auto out = h.play(700, 128);
    for (int j = 0; j < 700; ++j) {
        const float expected = j < 600 ? kLevel * 0.5f * (600 - j) / 600.0f : 0.0f;
        ASSERT_FLOAT_EQ(std::fabs(out[2 * j]), expected) << j;
    }
}

TEST(MonoSynth, SecondNoteStartsFreshWhileTheFirstFadesWithItsOwnPhase) {
    for (std::uint8_t mode : {0, 1}) {
        const Row first = {2, 0, 200, 120, 140, mode, 60, 100, 30, 50, kC4};
        Row second = first;
        second[10] = kA4;
        auto both = synth({first, second});
        both.tick();
        const auto a = both.play(1000);
        both.tick();
        const auto b = both.play(1200, 256);

        auto alone1 = synth({first});  // the first note continuing without interruption
        alone1.tick();
        const auto ref1 = alone1.play(2200);
        auto alone2 = synth({second});  // the second note from its own start
        alone2.tick();
        const auto ref2 = alone2.play(1200);

        for (int i = 0; i < 2000; ++i) ASSERT_EQ(a[i], ref1[i]);
        for (int j = 0; j < 1200; ++j) {
            if (j >= 600) {
                ASSERT_EQ(b[2 * j], ref2[2 * j]) << j;  // the fading copy has ended
            } else if (mode == 0) {
                // Unfiltered, the fading copy is the first note, continued, times (600 - j) / 600.
                const float fading = ref1[2 * (1000 + j)] * static_cast<float>(600 - j) / 600.0f;
                ASSERT_NEAR(b[2 * j], fading + ref2[2 * j], 1e-6f) << j;
            }
        }
    }
}

TEST(MonoSynth, CutoffAboveNyquistIsClamped) {
    // base 21963 Hz: an envelope adding 25400 Hz or 200 Hz reaches the clamp alike for a while.
    auto deep = synth({{2, 2, 200, 200, 150, 1, 254, 200, 254, 254, kC4}});
    auto shallow = synth({{2, 2, 200, 200, 150, 1, 254, 200, 254, 2, kC4}});
    deep.tick();
    shallow.tick();
    const auto x = deep.play(6000);
    const auto y = shallow.play(6000);
    for (int i = 0; i < 2 * 2000; ++i) ASSERT_EQ(x[i], y[i]) << i;
    EXPECT_NE(x, y);
}

TEST(MonoSynth, UndefinedSettingsStayFinite) {
    const Row rows[] = {
        {2, 3, 254, 254, 0, 1, 0, 254, 0, 254, kC4},       // envelope time 0, full resonance
        {1, 4, 254, 254, 254, 4, 254, 254, 0, 254, 0x71},  // notch, time 0
        {2, 2, 254, 254, 128, 5, 100, 100, 10, 10, kC4},   // filter mode 5: no output
        {2, 2, 254, 254, 128, 254, 100, 100, 10, 10, kC4},
        {200, 9, 254, 254, 128, 0, 0, 0, 0, 0, kC4},  // wave numbers beyond the tables
    };
    for (const Row& row : rows) {
        auto h = synth({row, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}});
        h.tick();
        auto out = h.play(20000, 1000);
        h.tick();
        auto tail = h.play(2000, 1000);
        ASSERT_TRUE(testing::finiteSamples(out)) << int(row[5]);
        ASSERT_TRUE(testing::finiteSamples(tail)) << int(row[5]);
        if (row[5] > 4) {
            EXPECT_EQ(testing::peakOf(out), 0.0);
        }
    }
}

TEST(MonoSynth, BlockSizeDoesNotChangeANote) {
    // The envelope and the settings refresh per block, but their values do not depend on it.
    const Row row = {0, 4, 180, 90, 100, 2, 40, 120, 20, 80, 0x52};
    auto a = synth({row});
    auto b = synth({row});
    a.tick();
    b.tick();
    EXPECT_EQ(a.play(5000), b.play(5000, 77));
}

}  // namespace
}  // namespace vexa::synth
