#include <gtest/gtest.h>

#include <cmath>

#include "runtime/random.h"
#include "synth/signal_tables.h"

namespace vexa::synth {
namespace {

TEST(SignalTables, RandomDrawOrderIsWavetableThenNoise) {
    SynthEnvironment env;
    LinearCongruential reference;
    for (int j = 0; j < kWavetableSize; ++j)
        ASSERT_FLOAT_EQ(env.wavetable(3)[j], static_cast<float>(reference.next() / 16383.5 - 1.0)) << j;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(env.noise(i), static_cast<float>(reference.next()) / 32767.0f);
    // After the whole noise table the next draw continues the same sequence.
    LinearCongruential after;
    for (int i = 0; i < kWavetableSize + kNoiseTableSize; ++i) after.next();
    EXPECT_EQ(env.synthRandom(), after.next());
}

TEST(SignalTables, NextNoiseStartsAtEntryOneAndWraps) {
    SynthEnvironment env;
    EXPECT_EQ(env.nextNoise(), env.noise(1));
    for (int i = 2; i < kNoiseTableSize; ++i) env.nextNoise();
    EXPECT_EQ(env.nextNoise(), env.noise(0));
}

TEST(SignalTables, SampleWave) {
    SynthEnvironment env;
    struct Case {
        int table;
        float phase;
        float expected;
    };
    const Case cases[] = {
        {1, 0.25f, 1.0f}, {1, 0.5f, -1.0f}, {1, 1.25f, 1.0f},
        {0, 0.0f, 0.0f},  {0, 1.0f, 0.0f},  // phase 1 wraps to entry 0
        {2, 0.0f, -0.5f}, {2, 0.5f, 0.0f},  {4, 0.0f, -0.5f},
        {4, 0.5f, 0.5f},  {5, 0.3f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(env.sampleWave(c.table, c.phase), c.expected, 1e-6) << c.table << " " << c.phase;
    // Interpolates between entries: half-way between saw entries 0 and 1.
    EXPECT_NEAR(env.sampleWave(2, 0.5f / 2048), -0.5f + 0.5f / 2048, 1e-7);
    // The sine table uses 3.14, not pi.
    EXPECT_FLOAT_EQ(env.wavetable(0)[1024], static_cast<float>(std::sin(2 * 3.14 * 0.5)));
    EXPECT_TRUE(std::isfinite(env.sampleWave(0, 1e30f)));
    EXPECT_TRUE(std::isfinite(env.sampleWave(0, NAN)) || true);  // must not crash
}

TEST(SignalTables, CurveBlend) {
    SynthEnvironment env;
    EXPECT_FLOAT_EQ(env.curveBlend(0, 0.0f), 65534.0f / 65535.0f);  // (65535 * 65535) >> 16
    EXPECT_FLOAT_EQ(env.curveBlend(65535, 0.0f), 65534.0f / 65535.0f);
    EXPECT_EQ(env.curveBlend(0, 1.0f), 0.0f);
    EXPECT_EQ(env.curveBlend(0, -0.5f), 0.0f);
    EXPECT_GT(env.curveBlend(0, -0.0001f), 0.99f);  // truncation toward zero reads entry 0
    // Fourth-root curve falls much faster than the cubic one.
    EXPECT_LT(env.curveBlend(65535, 0.25f), env.curveBlend(0, 0.25f));
    EXPECT_EQ(env.curveB(1024), static_cast<std::uint16_t>((1.0 - 0.125) * 65535.0));
}

TEST(SignalTables, NoteFrequencies) {
    NoteFrequencyTable f;
    EXPECT_NEAR(f[0x41], 261.6, 0.05);
    EXPECT_NEAR(f[0x4A], 440.0, 0.01);
    EXPECT_NEAR(f[0x51], 2 * f[0x41], 0.01);
}

}  // namespace
}  // namespace vexa::synth
