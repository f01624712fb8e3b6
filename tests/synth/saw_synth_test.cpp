/*
 * Checks the saw synth's pitch, its voice allocation, its release rules and its behaviour at odd
 * settings. Each device test gives a harness a list of pattern rows: tick applies the next row,
 * then play renders frames, and the two alternate as they would in a song. The order matters,
 * since a tick alone arms a voice but leaves its oscillator increments unset until the first
 * render. The saw accessor then exposes voice state that the samples alone would not show.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "device_harness.h"
#include "synth/devices/saw_synth.h"

namespace vexa::synth {
namespace {

using testing::DeviceHarness;
using Row = std::vector<std::uint8_t>;

// The same byte means two things by position: in a parameter column it leaves the setting as it
// was, in the note column it is a note-off.
constexpr std::uint8_t kKeep = 0xFF;
constexpr std::uint8_t kOff = 0xFF;

// Thirteen parameters followed by the note; release sits at index 6, and the fixed values in
// between are shared by the tests that need only a plain tone.
Row voice(std::uint8_t tune, std::uint8_t detune, std::uint8_t release, std::uint8_t note) {
    return {tune, detune, 0, 0, 200, 254, release, 0, 0, 0, 0, 0, 0, note};
}
Row noteOnly(std::uint8_t note) {
    Row r(13, kKeep);
    r.push_back(note);
    return r;
}

// The downcast is valid only for a harness built with makeSawSynth.
SawSynth& saw(DeviceHarness& h) { return static_cast<SawSynth&>(*h.device); }

TEST(SawSynth, TuneAndDetuneAtTheMiddleGiveHalfTheTableFrequency) {
    NoteFrequencyTable table;
    struct Case {
        std::uint8_t tune, detune;
        float factor1, factor2;
    } cases[] = {
        {128, 128, 1.0f, 1.0f},
        {128, 0, 1.0f, 1.0f / 1.0594631f},   // oscillator 2 one semitone lower
        {138, 128, 1.0594631f, 1.0594631f},  // ten tenths: one semitone up
    };
    for (const Case& c : cases) {
        DeviceHarness h(makeSawSynth, 17, {voice(c.tune, c.detune, 10, 0x4A)}, 1);
        h.tick();
        h.play(1);
        // Increments are in cycles per frame: note 0x4A is 440 Hz, so half of it gives 220 /
        // 44100, about 0.00499.
        const float half = table[0x4A] * 0.5f / 44100.0f;
        EXPECT_NEAR(saw(h).oscillator(0, 0).increment(), half * c.factor1, half * 1e-6f);
        EXPECT_NEAR(saw(h).oscillator(0, 1).increment(), half * c.factor2, half * 1e-6f);
    }
    DeviceHarness h(makeSawSynth, 17, {voice(128, 128, 10, 0x4A)}, 1);
    h.tick();
    EXPECT_EQ(saw(h).oscillator(0, 0).increment(), 0.0f) << "the period values wait for the first call";
    h.play(1);
    EXPECT_EQ(saw(h).oscillator(0, 0).increment(), table[0x4A] * 0.5f / 44100.0f);
}

TEST(SawSynth, OscillatorIsAZeroMeanSawAtItsPitch) {
    BandLimitedSaw osc;
    const float w = 220.0f / 44100.0f;
    int rising = 0;
    double sum = 0;
    float previous = 0.0f;
    for (int i = 0; i < 44100 * 2; ++i) {
        const float y = osc.next(w);
        ASSERT_TRUE(std::isfinite(y));
        // The first second lets the oscillator settle. The next one is exactly 44100 frames, so a
        // 220 Hz saw should cross zero upwards about 220 times.
        if (i >= 44100) {
            sum += y;
            if (previous < 0.0f && y >= 0.0f) ++rising;
        }
        previous = y;
    }
    EXPECT_NEAR(rising, 220, 2);
    EXPECT_NEAR(sum / 44100, 0.0, 0.05);
}

// The lowest notes at the lowest tune make the summation formula's denominator round to 0
// at phase 0; every note at every tune must stay finite.
TEST(SawSynth, EveryPitchStaysFinite) {
    for (std::uint8_t tune : {0, 128, 254}) {
        // Covers the playable notes 1 to 254: 0 in the note column plays nothing and 255 is the
        // note-off. Passing tune as detune too takes both oscillators to their extremes together.
        for (int note = 1; note < 255; note += 1) {
            DeviceHarness h(makeSawSynth, 17, {voice(tune, tune, 10, static_cast<std::uint8_t>(note))}, 1);
            h.tick();
            auto out = h.play(300);
            ASSERT_TRUE(testing::finiteSamples(out)) << "tune " << int(tune) << " note " << note;
        }
    }
}

TEST(SawSynth, VoiceAssignment) {
    // Three notes while the first still sounds: 2c, then 2c + 1, then 2c + 1 again.
    DeviceHarness h(makeSawSynth, 17, {voice(128, 128, 200, 0x41), noteOnly(0x45), noteOnly(0x48)}, 1);
    h.tick();
    h.play(1000);
    EXPECT_TRUE(saw(h).armed(0));
    EXPECT_FALSE(saw(h).armed(1));
    h.tick();
    EXPECT_TRUE(saw(h).armed(1));
    const float w = saw(h).oscillator(1, 0).increment();
    h.play(1000);
    h.tick();
    h.play(1000);
    EXPECT_TRUE(saw(h).armed(0)) << "still releasing";
    EXPECT_NE(saw(h).oscillator(1, 0).increment(), w) << "voice 1 took the third note";
}

TEST(SawSynth, ReleaseZeroNeverEndsAndNoteOffStaysPending) {
    Row lengthen(13, kKeep);
    // Only the release changes in this row, and note 0 neither starts nor stops anything, so
    // whatever ends the voice must be the note-off from two rows earlier.
    lengthen[SawSynth::release] = 1;
    lengthen.push_back(0);
    DeviceHarness h(makeSawSynth, 17, {voice(128, 128, 0, 0x41), noteOnly(kOff), noteOnly(0), lengthen}, 1);
    h.tick();
    h.play(2000);
    h.tick();
    h.play(30000);
    h.tick();
    auto sounding = h.play(44100);
    EXPECT_TRUE(saw(h).armed(0));
    EXPECT_GT(testing::peakOf(sounding), 0.01);
    h.tick();  // the off is still pending and now starts a 441-frame release
    auto out = h.play(1000);
    EXPECT_FALSE(saw(h).armed(0));
    // Index 2 * 440 is frame 440, the last of the 441-frame release, which is already silent in
    // both channels.
    EXPECT_EQ(testing::peakOf(out, 2 * 440), 0.0);
    EXPECT_EQ(h.render(out), 0);
}

TEST(SawSynth, UndefinedSettingsStayFinite) {
    auto withRelease = [](std::uint8_t release) {
        Row r(13, kKeep);
        r[SawSynth::release] = release;
        r.push_back(0);
        return r;
    };
    struct Case {
        std::vector<Row> rows;
        // True demands exact silence; false makes no claim about loudness, only that the samples
        // are finite.
        bool silent;
    } cases[] = {
        {{{128, 128, 0, 0, 254, 2, 20, 1, 254, 254, 0, 254, 254, 0x41}}, false},  // sweep time 0
        {{{128, 128, 0, 0, 254, 2, 20, 2, 254, 254, 0, 0, 254, 0x21}}, false},
        {{{128, 128, 0, 0, 254, 254, 0, 1, 254, 0, 254, 0, 254, 0x41}}, false},  // cutoff near 47 kHz
        {{{128, 128, 0, 0, 254, 254, 0, 3, 254, 254, 254, 0, 254, 0x41}}, false},
        {{{128, 128, 0, 0, 254, 2, 20, 5, 100, 100, 10, 10, 10, 0x41}}, true},  // filter type 5
        {{{128, 128, 0, 0, 254, 2, 20, 254, 100, 100, 10, 10, 10, 0x41}}, true},
        {{voice(0, 0, 200, 0x01), noteOnly(kOff), withRelease(0)}, false},  // release shortened to 0
    };
    for (const Case& c : cases) {
        DeviceHarness h(makeSawSynth, 17, c.rows, 1);
        std::vector<float> all;
        for (int row = 0; row < 3; ++row) {
            h.tick();
            auto out = h.play(20000, 1000);
            all.insert(all.end(), out.begin(), out.end());
        }
        ASSERT_TRUE(testing::finiteSamples(all));
        if (c.silent) {
            EXPECT_EQ(testing::peakOf(all), 0.0);
        }
    }
    // Unlike a note whose release was 0 when its note-off came, this one is already 2000 frames
    // into a release of 200 when the third row sets it to 0, and that ends it.
    DeviceHarness h(makeSawSynth, 17, {voice(0, 0, 200, 0x01), noteOnly(kOff), withRelease(0)}, 1);
    for (int row = 0; row < 3; ++row) {
        h.tick();
        h.play(2000);
    }
    EXPECT_FALSE(saw(h).armed(0)) << "a release shortened to 0 ends the note";
}

TEST(SawSynth, BlockSizeDoesNotChangeTheSound) {
    const Row row = {140, 120, 10, 20, 150, 5, 30, 1, 40, 150, 60, 200, 80, 0x45};
    DeviceHarness a(makeSawSynth, 17, {row}, 1);
    DeviceHarness b(makeSawSynth, 17, {row}, 1);
    a.tick();
    b.tick();
    // 6000 is 60 * 99 + 60, so the second run also ends on a short block; the samples must match
    // exactly, not just closely.
    EXPECT_EQ(a.play(6000), b.play(6000, 99));
}

}  // namespace
}  // namespace vexa::synth
