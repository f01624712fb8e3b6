#include <gtest/gtest.h>

#include <cmath>

#include "device_harness.h"
#include "synth/devices/poly_synth.h"

namespace vexa::synth {
namespace {

using testing::DeviceHarness;
using Row = std::vector<std::uint8_t>;

constexpr std::uint8_t kKeep = 0xFF;
constexpr std::uint8_t kOff = 0xFF;

// Square on oscillator 1 at full level, no filter; the envelope bytes as given; one note column.
Row square(std::uint8_t attack, std::uint8_t decay, std::uint8_t sustain, std::uint8_t hold, std::uint8_t release,
           std::uint8_t note) {
    return {128, 1, 5, 254, 0, 128, attack, decay, sustain, hold, release, 0, 0, 0, 0, 0, 0, note};
}
// A row that keeps every parameter and carries only the given note byte (one column).
Row noteOnly(std::uint8_t note) {
    Row r(17, kKeep);
    r.push_back(note);
    return r;
}

PolySynth& poly(DeviceHarness& h) { return static_cast<PolySynth&>(*h.device); }

TEST(PolySynth, AttackAndDecayZeroStartAtTheSustainLevel) {
    DeviceHarness h(makePolySynth, 7, {square(0, 0, 128, 10, 10, 0x41)}, 1);
    h.tick();
    auto out = h.play(100);
    for (int i = 0; i < 100; ++i) ASSERT_FLOAT_EQ(out[2 * i], 254.0f / 255.0f * 0.5f * 0.5f) << i;
}

TEST(PolySynth, SustainTimeoutReleasesAndTheVoiceEnds) {
    DeviceHarness h(makePolySynth, 7, {square(0, 0, 128, 1, 1, 0x41)}, 1);
    h.tick();
    auto out = h.play(6000, 512);
    // 4411 frames of hold, the frame that starts the release, then 440 of the 441-frame ramp.
    EXPECT_NE(out[2 * 4851], 0.0f);
    EXPECT_EQ(testing::peakOf(out, 2 * 4852), 0.0);
    EXPECT_FALSE(poly(h).busy(0));
    EXPECT_EQ(h.render(out), 0) << "no voice was busy";
}

TEST(PolySynth, ReleaseZeroNeverEnds) {
    DeviceHarness h(makePolySynth, 7, {square(1, 1, 100, 0, 0, 0x41), noteOnly(kOff), noteOnly(0)}, 1);
    h.tick();
    h.play(1000);
    h.tick();  // note-off with release 0: nothing happens
    h.play(44100 * 3);
    h.tick();
    auto out = h.play(2000);
    EXPECT_GT(testing::peakOf(out), 0.1);
    EXPECT_TRUE(poly(h).busy(0));
}

TEST(PolySynth, PendingNoteOffIsAppliedAgainAtLaterRows) {
    Row lengthen(17, kKeep);
    lengthen[PolySynth::release] = 1;
    lengthen.push_back(0);
    DeviceHarness h(makePolySynth, 7, {square(0, 0, 128, 254, 0, 0x41), noteOnly(kOff), lengthen}, 1);
    h.tick();
    h.play(500);
    h.tick();  // off while release is 0: no effect, but the off stays pending
    h.play(500);
    EXPECT_TRUE(poly(h).busy(0));
    h.tick();  // release becomes 441 frames: the pending off now starts it
    auto out = h.play(1000);
    EXPECT_NE(out[2 * 439], 0.0f);
    EXPECT_EQ(testing::peakOf(out, 2 * 440), 0.0);
    EXPECT_FALSE(poly(h).busy(0));
}

TEST(PolySynth, ConsecutiveNotesAlternateBetweenTheColumnsVoices) {
    struct Case {
        std::uint8_t release;
        bool busyAfter[3][2];
    } cases[] = {
        // long release: the first voice is still releasing at the third note, which takes voice 1 again
        {100, {{true, false}, {true, true}, {true, true}}},
        // short release: voice 0 has ended, so the third note goes to it and releases voice 1, which ends
        {1, {{true, false}, {false, true}, {true, false}}},
    };
    for (const Case& c : cases) {
        DeviceHarness h(makePolySynth, 7, {square(0, 0, 128, 254, c.release, 0x41), noteOnly(0x45), noteOnly(0x48)}, 1);
        for (int row = 0; row < 3; ++row) {
            h.tick();
            h.play(2000);
            for (int v = 0; v < 2; ++v)
                EXPECT_EQ(poly(h).busy(v), c.busyAfter[row][v])
                    << "release " << int(c.release) << " row " << row << " voice " << v;
        }
    }
}

// The previous note releases from the amplitude it had reached while the next one starts:
// the pair's output is exactly the note-off version plus the new note on its own.
TEST(PolySynth, PreviousNoteReleasesFromItsCurrentAmplitude) {
    const Row first = {140, 2, 4, 200, 150, 100, 20, 10, 150, 10, 30, 1, 80, 120, 40, 100, 60, 0x41};
    DeviceHarness pair(makePolySynth, 7, {first, noteOnly(0x4A)}, 1);
    DeviceHarness released(makePolySynth, 7, {first, noteOnly(kOff)}, 1);
    Row silentFirst = first;
    silentFirst.back() = 0;
    DeviceHarness second(makePolySynth, 7, {silentFirst, noteOnly(0x4A)}, 1);
    for (DeviceHarness* h : {&pair, &released, &second}) {
        h->tick();
        h->play(1000);
        h->tick();
    }
    const auto a = pair.play(3000, 300);
    const auto b = released.play(3000, 300);
    const auto c = second.play(3000, 300);
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i] + c[i]) << i;
}

TEST(PolySynth, ReleaseFromMidAttackKeepsThatLevel) {
    DeviceHarness h(makePolySynth, 7, {square(10, 0, 200, 0, 10, 0x41), noteOnly(kOff)}, 1);
    h.tick();
    const auto before = h.play(1000);
    h.tick();
    const auto after = h.play(10);
    const float level = 999.0f / 4410.0f;  // the attack counter of the last frame
    EXPECT_FLOAT_EQ(std::fabs(before[2 * 999]), 254.0f / 255.0f * 0.5f * level);
    EXPECT_FLOAT_EQ(std::fabs(after[0]), 254.0f / 255.0f * 0.5f * level);
}

TEST(PolySynth, UndefinedSettingsStayFinite) {
    auto withRelease = [](std::uint8_t release) {
        Row r(17, kKeep);
        r[PolySynth::release] = release;
        r.push_back(0);
        return r;
    };
    struct Case {
        std::vector<Row> rows;
        bool endsAtThirdRow;
    } cases[] = {
        {{{128, 2, 3, 254, 254, 0, 0, 0, 254, 2, 20, 1, 254, 254, 0, 254, 254, 0x41}}, false},  // sweep time 0
        {{{128, 2, 3, 254, 254, 0, 0, 0, 254, 2, 20, 5, 100, 100, 10, 10, 10, 0x41}}, false},   // mode 5
        {{{128, 2, 3, 254, 254, 0, 0, 0, 254, 2, 20, 254, 100, 100, 10, 10, 10, 0x41}}, false},
        {{{254, 0, 1, 254, 254, 254, 0, 0, 254, 2, 20, 4, 254, 254, 1, 254, 254, 0xFE}}, false},  // top note, notch
        {{{128, 1, 1, 254, 254, 0, 0, 0, 254, 254, 0, 1, 254, 0, 254, 0, 254, 0x41}}, false},     // cutoff near 47 kHz
        {{{128, 1, 1, 254, 254, 0, 0, 0, 254, 254, 0, 2, 254, 254, 254, 0, 254, 0x41}}, false},
        {{square(0, 0, 200, 254, 200, 0x41), noteOnly(kOff), withRelease(0)}, true},  // release shortened to 0
    };
    for (const Case& c : cases) {
        DeviceHarness h(makePolySynth, 7, c.rows, 1);
        std::vector<float> all;
        for (std::size_t row = 0; row < 3; ++row) {
            h.tick();
            auto out = h.play(20000, 1000);
            all.insert(all.end(), out.begin(), out.end());
        }
        ASSERT_TRUE(testing::finiteSamples(all));
        if (c.endsAtThirdRow) {
            EXPECT_FALSE(poly(h).busy(0));
            EXPECT_EQ(testing::peakOf(all, all.size() - 40000), 0.0);
        }
    }
}

TEST(PolySynth, ColumnsHaveTheirOwnVoicesAndBufferIsCleared) {
    Row two = square(0, 0, 128, 254, 10, 0x41);
    two.push_back(0x51);
    DeviceHarness h(makePolySynth, 7, {two}, 2);
    h.tick();
    std::vector<float> buffer(2 * 100, 5.0f);
    EXPECT_EQ(h.render(buffer), 1);
    EXPECT_TRUE(poly(h).busy(0));
    EXPECT_FALSE(poly(h).busy(1));
    EXPECT_TRUE(poly(h).busy(2));
    EXPECT_FLOAT_EQ(buffer[0], 2 * 254.0f / 255.0f * 0.25f);
}

}  // namespace
}  // namespace vexa::synth
