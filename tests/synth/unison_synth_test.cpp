/*
 * Tests the unison synth from its parts up to whole songs: envelope, filter coefficients,
 * oscillator bank and fast sine on their own, then notes, glide and panning through a single
 * device, and finally complete renders. The batched routines are held to exact equality with a
 * plain one-frame-at-a-time version, so a change in the order of float operations or random draws
 * counts as a failure. Device tests call tick() to apply a row and render() to advance time, then
 * look at the voices. Expected phases rely on each SynthEnvironment starting its random generator
 * in the same state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/random.h"
#include "song_fixture.h"
#include "synth/devices/unison_synth.h"
#include "synth/vector_path.h"

namespace vexa::synth {
namespace {

using Row = std::vector<std::uint8_t>;

// A unison synth built straight from row-major rows (short rows padded with 0xFF).
struct Synth {
    // The environment and services are declared before the device, so they are built first and
    // destroyed after it.
    SynthEnvironment env;
    platform::SampleServices services;
    std::unique_ptr<UnisonSynth> dev;
    Synth(std::vector<Row> rows, int columns) {
        const int r = UnisonSynth::columnCount + columns;
        const int c = static_cast<int>(rows.size());
        std::vector<std::uint8_t> data(static_cast<std::size_t>(r) * c, 0xFF);
        // Turns rows into the column-major layout: byte j of row i goes to i + j * c, so with 5
        // rows, byte 1 of row 2 lands at 7. Bytes missing from a short row stay 0xFF and keep the
        // parameter's value.
        for (int i = 0; i < c; ++i)
            for (int j = 0; j < r && j < static_cast<int>(rows[i].size()); ++j) data[i + j * c] = rows[i][j];
        DeviceInit init{env, 20, c, columns, r, data, {}, services};
        dev = std::make_unique<UnisonSynth>(init);
    }
    std::vector<float> render(int frames) {
        std::vector<float> out(2 * frames, 0.5f);  // routed input, which the synth discards
        dev->render(out.data(), frames, 1.0f);
        return out;
    }
};

// A plain patch: one saw oscillator at level 254 / 255, no filter, attack and decay 0, sustain
// 254 / 255 (a parameter byte 0xFF keeps the current value, so 254 is the top).
Row patch(std::uint8_t unison, std::uint8_t spread, std::uint8_t note) {
    // Whatever is not set stays 0, so filterType is 0 and oscillators 2 and 3 are silent.
    // Transpose 128 means no shift. The note is appended last, so a patch fits a synth with one
    // voice column.
    Row r(UnisonSynth::columnCount, 0);
    r[UnisonSynth::unison] = unison;
    r[UnisonSynth::wave1] = 2;
    r[UnisonSynth::level1] = 254;
    r[UnisonSynth::transpose1] = r[UnisonSynth::transpose2] = r[UnisonSynth::transpose3] = 128;
    r[UnisonSynth::sustain] = 254;
    r[UnisonSynth::hold] = 10;
    r[UnisonSynth::release] = 10;
    r[UnisonSynth::spread] = spread;
    r.push_back(note);
    return r;
}

float saw(double x) { return static_cast<float>((x - std::floor(x)) - 0.5); }

TEST(UnisonSynth, ConstructionDrawsPhasesInterleavedPerCopy) {
    Synth s({patch(1, 0, 0)}, 2);
    LinearCongruential reference;
    // The environment draws its wavetable and noise table first; skipping as many values brings
    // the reference to the first phase. Two columns make four voices, and each draws phases for
    // all kMaxUnison copies although the patch plays one, three oscillators per copy before the
    // next copy.
    for (int i = 0; i < kWavetableSize + kNoiseTableSize; ++i) reference.next();
    for (int v = 0; v < 4; ++v)
        for (int i = 0; i < kMaxUnison; ++i)
            for (int j = 0; j < kUnisonOscillators; ++j)
                ASSERT_EQ(s.dev->voice(v).phase(j, i), static_cast<float>(reference.next()) / 32767.0f)
                    << v << " " << i << " " << j;
    EXPECT_EQ(s.env.synthRandom(), reference.next());  // nothing else was drawn
}

TEST(UnisonSynth, CopiesAlternateSidesAndAnOddLastCopyIsCentred) {
    struct Case {
        int unison, spread;
        std::vector<float> left, right;
    };
    // For a pair, the first copy's left weight is spread / 510 and its right weight the rest:
    // spread 0 separates the copies fully, while 254 gives 127/255 and 128/255, almost centred.
    const std::vector<Case> cases = {
        {1, 0, {0.5f}, {0.5f}},
        {1, 254, {0.5f}, {0.5f}},
        {2, 0, {0.0f, 1.0f}, {1.0f, 0.0f}},
        {3, 0, {0.0f, 1.0f, 0.5f}, {1.0f, 0.0f, 0.5f}},
        {2, 254, {127 / 255.0f, 128 / 255.0f}, {128 / 255.0f, 127 / 255.0f}},
    };
    for (const Case& c : cases) {
        Synth s({patch(static_cast<std::uint8_t>(c.unison), static_cast<std::uint8_t>(c.spread), 0x41)}, 1);
        s.dev->tick();
        for (int i = 0; i < c.unison; ++i) {
            EXPECT_FLOAT_EQ(s.dev->settings().weightLeft[i], c.left[i]) << c.unison << " " << i;
            EXPECT_FLOAT_EQ(s.dev->settings().weightRight[i], c.right[i]) << c.unison << " " << i;
        }
        // The first frame: each copy's saw value, a third of it (one oscillator), weighted.
        const UnisonVoice& v = s.dev->voice(1);
        const float level = 254 / 255.0f;
        float l = 0, r = 0;
        for (int i = 0; i < c.unison; ++i) {
            const float x = level * saw(v.phase(0, i)) / 3.0f;
            l += x * c.left[i];
            r += x * c.right[i];
        }
        // Rendered only after the expected sums are done: v refers to the live voice, whose phases
        // advance with each frame.
        const auto out = s.render(1);
        // The sum is averaged over the copies. The second factor of 254/255 is the sustain level,
        // reached at once because attack and decay are 0.
        EXPECT_FLOAT_EQ(out[0], l / c.unison * level) << c.unison;
        EXPECT_FLOAT_EQ(out[1], r / c.unison * level) << c.unison;
    }
}

TEST(UnisonSynth, EnvelopeShapes) {
    struct Case {
        const char* name;
        int attack, decay, hold, release;
        float sustain;
        std::vector<float> values;  // successive steps
        int releaseAfter;           // -1: never released from outside
    };
    // The second case, traced: attack 2 gives 0 and 0.5, decay 2 gives 1 and 0.75, and the sustain
    // of 0.5 follows at times 4 and 5. The hold ends at 4 + 1 = 5, so the next step is the first
    // of the release. That step still has the full level, then come 0.25 and 0.
    const std::vector<Case> cases = {
        // attack and decay 0 start at the sustain level; hold 0 releases on the next frame
        {"zero attack and decay", 0, 0, 0, 4, 0.5f, {0.5f, 0.5f, 0.375f, 0.25f, 0.125f, 0.0f, 0.0f}, -1},
        {"attack then decay", 2, 2, 1, 2, 0.5f, {0.0f, 0.5f, 1.0f, 0.75f, 0.5f, 0.5f, 0.5f, 0.25f, 0.0f}, -1},
        {"release from the attack", 4, 0, 10, 2, 1.0f, {0.0f, 0.25f, 0.25f, 0.125f, 0.0f}, 2},
        {"release 0 ends at once", 0, 0, 10, 0, 1.0f, {1.0f, 0.0f, 0.0f}, 1},
    };
    for (const Case& c : cases) {
        UnisonEnvelope e;
        e.attack = c.attack;
        e.decay = c.decay;
        e.hold = c.hold;
        e.release = c.release;
        e.sustain = c.sustain;
        EXPECT_TRUE(e.finished()) << c.name;  // silent at construction
        EXPECT_EQ(e.step(), 0.0f) << c.name;
        e.restart();
        for (std::size_t k = 0; k < c.values.size(); ++k) {
            // The release is asked for just before step k. In the attack case the last value given
            // was 0.25, and the release falls from there, not from the sustain level.
            if (static_cast<int>(k) == c.releaseAfter) e.startRelease();
            EXPECT_FLOAT_EQ(e.step(), c.values[k]) << c.name << " step " << k;
        }
        EXPECT_TRUE(e.finished()) << c.name;
    }
}

// Stretches of steps give the values and the state of one step at a time, whatever the
// stretches' lengths: across each segment boundary, the hold's end, a release from outside and
// a hold cut short while sounding.
TEST(UnisonSynth, EnvelopeStretchesEqualSingleSteps) {
    struct Case {
        int attack, decay, hold, release;
    };
    // With a stretch of 64, a single call passes through all 24 frames of 7/5/3/9, attack to
    // silence. With a stretch of 1 the same boundaries fall between calls.
    const std::vector<Case> cases = {{0, 0, 0, 4}, {7, 5, 3, 9}, {30, 0, 0, 0}, {0, 11, 40, 25}, {13, 17, 5, 1}};
    for (const Case& c : cases)
        for (int stretch : {1, 3, 8, 64}) {
            UnisonEnvelope one, many;
            for (UnisonEnvelope* e : {&one, &many}) {
                e->attack = c.attack;
                e->decay = c.decay;
                e->hold = c.hold;
                e->release = c.release;
                e->sustain = 0.4f;
                e->restart();
            }
            for (int round = 0; round < 12; ++round) {
                if (round == 5) {
                    one.startRelease();
                    many.startRelease();
                }
                if (round == 7) {
                    one.restart();
                    many.restart();
                }
                if (round == 9) one.hold = many.hold = 0;  // the hold is over already
                std::vector<float> expected(stretch), got(stretch);
                for (float& v : expected) v = one.step();
                many.steps(got.data(), stretch);
                ASSERT_EQ(got, expected) << c.attack << "/" << c.decay << "/" << c.hold << "/" << c.release << ", "
                                         << stretch << " frames, round " << round;
                // The state is compared as well as the samples: two envelopes can both give 0 or
                // the sustain level while their clocks differ, and part only in a later round.
                ASSERT_EQ(many.time, one.time);
                ASSERT_EQ(many.released, one.released);
                ASSERT_EQ(many.level, one.level);
            }
        }
}

TEST(UnisonSynth, NotesAlternateBetweenTheColumnsVoices) {
    Row first = patch(1, 0, 0x41);
    Row second(UnisonSynth::columnCount, 0xFF);
    second.push_back(0x45);
    Row release(UnisonSynth::columnCount, 0xFF);
    release.push_back(0xFF);
    Row nothing(UnisonSynth::columnCount, 0xFF);
    nothing.push_back(0);
    Synth p({first, second, release, nothing, first}, 1);
    const UnisonSynth& d = *p.dev;

    p.dev->tick();  // first note: voice 1 plays, voice 0 stays idle
    EXPECT_FALSE(d.voice(1).idle());
    EXPECT_TRUE(d.voice(0).idle());
    EXPECT_FALSE(d.voice(1).amplitude().released);
    p.render(100);

    p.dev->tick();  // second note: voice 0 starts, voice 1 rings out in its release
    EXPECT_FALSE(d.voice(0).idle());
    EXPECT_FALSE(d.voice(0).amplitude().released);
    EXPECT_TRUE(d.voice(1).amplitude().released);
    EXPECT_FALSE(d.voice(1).idle());
    EXPECT_NE(d.voice(0).increment(0), d.voice(1).increment(0));
    p.render(100);

    p.dev->tick();  // release: both voices release
    EXPECT_TRUE(d.voice(0).amplitude().released);
    // Release 10 lasts 10 * 441 = 4410 frames; the extra frames make sure both voices get past its
    // end.
    p.render(10 * 441 + 2);  // the release runs out
    p.render(1);
    EXPECT_TRUE(d.voice(0).idle());
    EXPECT_TRUE(d.voice(1).idle());
    const auto silent = p.render(64);
    // The buffer went in filled with 0.5, so a zero peak also shows that an idle synth still
    // overwrites its input.
    EXPECT_EQ(testing::peak(silent), 0.0);

    p.dev->tick();  // a 0 note byte changes nothing
    EXPECT_TRUE(d.voice(0).idle());
    p.dev->tick();  // the toggle is back at 0: voice 1 plays the next note
    EXPECT_FALSE(d.voice(1).idle());
    EXPECT_TRUE(d.voice(0).idle());
}

TEST(UnisonSynth, NoteSoundsAnOctaveBelowTheTableWithTranspose) {
    NoteFrequencyTable table;
    struct Case {
        int note, transpose, index;
    };
    // A note byte holds the octave in its high half and a semitone from 1 to 12 in its low half,
    // so transposing is not plain addition: 0x4A + 12 would be 0x56, but twelve semitones up is
    // 0x5A. One step past 0x4C likewise goes to 0x51.
    const std::vector<Case> cases = {
        {0x4A, 128, 0x4A},  // A4 untransposed
        {0x4A, 140, 0x5A},  // +12 semitones: next octave
        {0x4C, 129, 0x51},  // B4 + 1 = C5
        {0x41, 127, 0x3C},  // C4 - 1 = B3
        {0x11, 0, 0},       // far below the table: clamped to entry 0
        {0xEC, 254, 254},   // far above: clamped to entry 254
    };
    for (const Case& c : cases) {
        Row r = patch(1, 0, static_cast<std::uint8_t>(c.note));
        r[UnisonSynth::transpose1] = static_cast<std::uint8_t>(c.transpose);
        Synth s({r}, 1);
        s.dev->tick();
        // The increment is in cycles per frame at 44100 Hz; the factor 0.5 is the octave drop.
        EXPECT_EQ(s.dev->voice(1).increment(0), table[c.index] * 0.5f / 44100.0f) << c.note << " " << c.transpose;
    }
}

TEST(UnisonSynth, GlideSlidesOneVoiceWithoutRestartingItsEnvelope) {
    Row first = patch(1, 0, 0x41);
    first[UnisonSynth::glide] = 2;  // 1020 frames
    first[UnisonSynth::decay] = 1;
    first[UnisonSynth::sustain] = 128;
    Row second(UnisonSynth::columnCount, 0xFF);
    second.push_back(0x51);  // an octave up
    Synth s({first, second}, 1);
    const UnisonSynth& d = *s.dev;
    s.dev->tick();
    const UnisonVoice& v = d.voice(0);  // glide plays the column on voice 2c + t, t = 0
    EXPECT_FALSE(v.idle());
    EXPECT_TRUE(d.voice(1).idle());
    const float start = v.increment(0);
    s.render(600);  // past the decay (441 frames): in the sustain
    EXPECT_EQ(v.amplitude().time, 600);
    s.dev->tick();
    EXPECT_EQ(v.amplitude().time, 441);  // set back to the end of the decay, not restarted
    EXPECT_FALSE(v.amplitude().released);
    EXPECT_TRUE(d.voice(1).idle());
    s.render(510);
    // The slide is linear in frequency, not in pitch: after 510 of 1020 frames towards twice the
    // frequency the increment is 1.5 times the start, where an even slide in semitones would give
    // about 1.41.
    EXPECT_NEAR(v.increment(0), 1.5f * start, 1e-3 * start);  // half way
    s.render(510);
    EXPECT_NEAR(v.increment(0), 2.0f * start, 1e-3 * start);
    const float end = v.increment(0);
    s.render(100);
    EXPECT_EQ(v.increment(0), end);  // the slide has stopped
}

TEST(UnisonSynth, BiquadGainsAtDcAndAtTheCutoff) {
    struct Case {
        int type;
        float dcGain;
    };
    const std::vector<Case> cases = {{0, 1}, {1, 1}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 1}, {7, 1}, {255, 1}};
    for (const Case& c : cases) {
        const BiquadCoefficients k = unisonBiquad(c.type, 1000.0f, 2.0f);
        // For a constant signal every delayed sample equals the current one, so the gain is the
        // sum of the b terms over one plus the sum of the a terms.
        const float dc = (k.b0 + k.b1 + k.b2) / (1.0f + k.a1 + k.a2);
        EXPECT_NEAR(dc, c.dcGain, 1e-4) << c.type;
    }
    // Steady-state gain of a sine at the cutoff: low-pass Q, 0 dB band-pass 1, notch 0.
    struct AtCutoff {
        int type;
        float gain;
    };
    for (const AtCutoff& c : std::vector<AtCutoff>{{1, 2.0f}, {3, 2.0f}, {4, 1.0f}, {5, 0.0f}, {6, 1.0f}}) {
        const BiquadCoefficients k = unisonBiquad(c.type, 1000.0f, 2.0f);
        BiquadMemory m;
        double peak = 0;
        for (int n = 0; n < 44100; ++n) {
            const float x = static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * n / 44100.0));
            const float y = k.b0 * x + k.b1 * m.x1 + k.b2 * m.x2 - k.a1 * m.y1 - k.a2 * m.y2;
            // The braces build a complete new value before it is assigned, so m.x1 and m.y1 are
            // still the old samples when they move into the second places.
            m = {x, m.x1, y, m.y1};
            // The first half second is left out so that the filter's start-up does not count
            // towards the peak.
            if (n > 22050) peak = std::max(peak, static_cast<double>(std::fabs(y)));
        }
        EXPECT_NEAR(peak, c.gain, 0.02) << c.type;
    }
}

// Filter type 0 passes the signal without running the filter, so its memory is untouched:
// after a switch to a low-pass the first frame is b0 x, as from a cleared filter.
TEST(UnisonSynth, NoFilterLeavesTheFilterMemoryAlone) {
    Row r0 = patch(1, 0, 0x41);
    r0[UnisonSynth::wave1] = 3;  // square: |x| is the same on every frame
    r0[UnisonSynth::cutoff] = 100;
    r0[UnisonSynth::resonance] = 50;
    r0[UnisonSynth::filterEnvAmount] = r0[UnisonSynth::lfoAmount] = 128;
    Row r1(UnisonSynth::columnCount + 1, 0xFF);
    r1[UnisonSynth::filterType] = 1;
    // Note byte 0 lets the sounding voice carry on into the new filter type; the 0xFF this row is
    // filled with would release it.
    r1[UnisonSynth::columnCount] = 0;
    Synth s({r0, r1}, 1);
    s.dev->tick();
    s.render(500);
    s.dev->tick();
    const std::vector<float> out = s.render(1);
    const UnisonSettings& k = s.dev->settings();
    const float cutoff = k.filterEnvAmount * 0.0f + k.cutoff + k.lfoAmount * 0.5f;
    const float b0 = unisonBiquad(1, cutoff, k.q).b0;
    // Oscillator level, a third for one oscillator of three, the square's height of 0.5 and the
    // sustain level: about 0.165. Its sign depends on the random starting phase, so magnitudes are
    // compared. Leftover filter memory would add to b0 x and break the match.
    const float x = 254.0f / 255.0f / 3.0f * 0.5f * (254.0f / 255.0f);
    EXPECT_NEAR(std::fabs(out[0]), b0 * x, 1e-6);
}

// One batch serves every call, as a device lends its one batch to all its voices: the
// coefficients kept from a standing cutoff must never leak into another type, q or cutoff.
TEST(UnisonSynth, BiquadBatchEqualsOneFrameAtATime) {
    std::array<float, kUnisonBatch> varying{}, standing{};
    for (int n = 0; n < kUnisonBatch; ++n) {
        varying[n] = 10.0f + 21990.0f * ((n * 37) % kUnisonBatch) / kUnisonBatch;
        // A constant cutoff interrupted for frames 8 to 12: coefficients kept from the frame
        // before must be dropped at 8 and again at 13. The varying array steps by 37 modulo the
        // batch size, so neighbouring frames differ widely.
        standing[n] = n >= 8 && n < 13 ? 120.0f : 5000.0f;
    }
    BiquadBatch batch{};
    for (int type = 0; type <= 8; ++type)
        for (float q : {10 / 255.0f, 0.7f, 10.0f})
            for (const auto* cutoff : {&standing, &varying, &standing})
                for (int frames : {1, 5, kUnisonBatch}) {
                    unisonBiquadBatch(type, cutoff->data(), q, frames, batch);
                    for (int n = 0; n < frames; ++n) {
                        const BiquadCoefficients one = unisonBiquad(type, (*cutoff)[n], q);
                        ASSERT_EQ(batch.b0[n], one.b0) << type << " " << n;
                        ASSERT_EQ(batch.b1[n], one.b1) << type << " " << n;
                        ASSERT_EQ(batch.b2[n], one.b2) << type << " " << n;
                        ASSERT_EQ(batch.a1[n], one.a1) << type << " " << n;
                        ASSERT_EQ(batch.a2[n], one.a2) << type << " " << n;
                    }
                }
}

TEST(UnisonSynth, UndefinedParameterValuesStayFinite) {
    struct Case {
        const char* name;
        int column, value;
    };
    // Values stop at 254 because a byte of 0xFF would keep the previous value and set nothing.
    const std::vector<Case> cases = {
        {"unison 0", UnisonSynth::unison, 0},
        {"unison 255", UnisonSynth::unison, 254},
        {"resonance 0", UnisonSynth::resonance, 0},
        {"release 0", UnisonSynth::release, 0},
        {"filterType 7", UnisonSynth::filterType, 7},
        {"filterType 254", UnisonSynth::filterType, 254},
        {"wave 6", UnisonSynth::wave1, 6},
        {"wave 254", UnisonSynth::wave2, 254},
        {"transpose 0", UnisonSynth::transpose1, 0},
        {"transpose 254", UnisonSynth::transpose1, 254},
        {"cutoff 0", UnisonSynth::cutoff, 0},
        {"cutoff 254", UnisonSynth::cutoff, 254},
    };
    for (int filterType = 1; filterType <= 6; ++filterType)
        for (const Case& c : cases) {
            Row r = patch(3, 100, 0x41);
            r[UnisonSynth::wave2] = 1;
            r[UnisonSynth::wave3] = 4;
            r[UnisonSynth::level2] = r[UnisonSynth::level3] = 200;
            r[UnisonSynth::filterType] = static_cast<std::uint8_t>(filterType);
            r[UnisonSynth::cutoff] = 120;
            r[UnisonSynth::resonance] = 200;
            r[UnisonSynth::hold] = 1;
            // Written last, so that a case naming the filter type, cutoff or resonance replaces
            // the value set just above.
            r[c.column] = static_cast<std::uint8_t>(c.value);
            Row off(UnisonSynth::columnCount, 0xFF);
            off.push_back(0xFF);
            Synth s({r, off}, 1);
            s.dev->tick();
            auto out = s.render(3000);
            s.dev->tick();
            const auto tail = s.render(8000);
            out.insert(out.end(), tail.begin(), tail.end());
            EXPECT_TRUE(testing::allFinite(out)) << c.name << " filter " << filterType;
            // Being finite is not enough: this limit also catches a filter that grows without yet
            // overflowing.
            EXPECT_LT(testing::peak(out), 100.0) << c.name << " filter " << filterType;
        }
}

TEST(UnisonSynth, UnisonZeroPlaysAsOneCopy) {
    Row zero = patch(0, 0, 0x41), one = patch(1, 0, 0x41);
    Synth a({zero}, 1), b({one}, 1);
    a.dev->tick();
    b.dev->tick();
    // Each synth has its own environment and so draws the same starting phases, which is why the
    // outputs can be compared exactly.
    EXPECT_EQ(a.render(500), b.render(500));
}

// The batched oscillator bank against the plain definition, frame by frame and copy by copy
// with the library sine, for every shape, odd and even copy counts, noise draw orders and
// phases beyond the fast paths' ranges, on every vector path the processor has.
TEST(UnisonSynth, OscillatorBatchEqualsTheFrameByFrameDefinition) {
    struct Case {
        int unison;
        std::array<int, 3> wave;
        double phaseBase;
    };
    const std::vector<Case> cases = {
        {1, {1, 2, 3}, 0},          {2, {5, 0, 1}, 0},       {7, {2, 3, 5}, 0},      {8, {1, 1, 1}, 0},
        {32, {3, 5, 2}, 0},         {5, {4, 1, 2}, 0},       {6, {4, 4, 1}, 0},      {3, {4, 4, 4}, 0},
        {4, {0, 0, 0}, 0},          {5, {9, 1, 0}, 0},       {6, {1, 2, 3}, 4.0e5},  {3, {1, 5, 3}, 1.0e15},
        {4, {2, 1, 5}, 123456.789}, {3, {5, 5, 2}, 1.0e-12}, {5, {5, 3, 1}, 1.0e15},
    };
    const VectorPath before = vectorPath();
    for (VectorPath path : kVectorPaths) {
        if (!selectVectorPath(path)) continue;
        SCOPED_TRACE(std::string(vectorPathName(path)));
        for (const Case& c : cases) {
            SynthEnvironment envBatch, envRef;
            UnisonPhases phases{}, ref{};
            std::array<float, kMaxUnison> wl{}, wr{};
            std::array<double, kMaxUnison> offset{};
            for (int i = 0; i < kMaxUnison; ++i) {
                for (int j = 0; j < 3; ++j) phases[j][i] = ref[j][i] = c.phaseBase + envRef.synthRandomUnit() * (j + 1);
                wl[i] = (i & 1) ? 0.3f : 0.7f;
                wr[i] = 1.0f - wl[i];
                offset[i] = i * 0.0001 / c.unison;
            }
            // The starting phases were drawn from the reference generator alone. Drawing as many
            // here puts both at the same position before the first noise sample.
            for (int i = 0; i < kMaxUnison * 3; ++i) envBatch.synthRandomUnit();  // keep the generators level
            UnisonMix mix;
            mix.unison = c.unison;
            mix.wave = c.wave;
            mix.level = {0.9f, 0.6f, 0.3f};
            mix.weightLeft = wl.data();
            mix.weightRight = wr.data();
            mix.detuneOffset = offset.data();
            UnisonBatch batch{};
            for (int block = 0; block < 3; ++block) {
                // A short batch between two full ones checks that phases carry over from the
                // frames actually rendered, not from the batch size.
                const int frames = block == 1 ? 13 : kUnisonBatch;
                for (int n = 0; n < frames; ++n)
                    for (int j = 0; j < 3; ++j) batch.increment[j][n] = 0.004f * (j + 1) + 1e-5f * n;
                mixUnisonBatch(mix, phases, frames, envBatch, batch);
                for (int n = 0; n < frames; ++n) {
                    float l = 0, r = 0;
                    for (int i = 0; i < c.unison; ++i) {
                        float o[3];
                        for (int j = 0; j < 3; ++j) o[j] = mix.level[j] * oscillatorShape(c.wave[j], ref[j][i], envRef);
                        // Float addition is not associative, so the order of this sum is part of
                        // the definition: another grouping could differ in the last bit and fail
                        // the exact comparison.
                        const float v = (o[2] + (o[1] + o[0])) / 3.0f;
                        l += v * wl[i];
                        r += v * wr[i];
                        for (int j = 0; j < 3; ++j) ref[j][i] += static_cast<double>(batch.increment[j][n]) + offset[i];
                    }
                    ASSERT_EQ(batch.left[n], l / c.unison) << c.unison << " block " << block << " frame " << n;
                    ASSERT_EQ(batch.right[n], r / c.unison) << c.unison << " block " << block << " frame " << n;
                }
            }
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < kMaxUnison; ++i)
                    ASSERT_EQ(phases[j][i], ref[j][i]) << j << " " << i;  // spares untouched
            // Equal next draws show that the batch used as many random numbers as the reference,
            // noise included.
            EXPECT_EQ(envBatch.synthRandom(), envRef.synthRandom());
        }
    }
    // The selected path is shared by the whole test program, so the earlier one is put back.
    selectVectorPath(before);
}

TEST(UnisonSynth, FastSineMatchesTheLibrary) {
    SynthEnvironment env;
    int checked = 0;
    for (int k = 0; k < 200000; ++k) {
        const double scale = k % 3 == 0 ? 10.0 : (k % 3 == 1 ? 1.0e4 : 3.0e6);
        // The three scales cover small, medium and large arguments in turn. Subtracting 0.01 lets
        // some fall below zero, down to about -30,000 at the largest scale when the draw is near
        // 0.
        const double x = (env.synthRandomUnit() - 0.01) * scale + env.synthRandomUnit();
        ASSERT_EQ(sineAsFloat(x), static_cast<float>(std::sin(x))) << x;
        ++checked;
    }
    for (double x : {0.0, -0.0, 1e-300, 3.141592653589793, 1.5707963267948966, 3.2e6, 1e7, 1e300})
        EXPECT_EQ(sineAsFloat(x), static_cast<float>(std::sin(x))) << x;
    EXPECT_EQ(checked, 200000);
}

TEST(UnisonSynth, PlaysInASongWithinItsRange) {
    SongBuilder b;
    b.tempo(120, 4);
    Row r = patch(4, 64, 0x41);
    r[UnisonSynth::hold] = 1;
    // The range of 1 to 1 lets the instrument play in the first row only. At tempo 120 with 4 rows
    // per beat a row is 2646000 / 480 = 5512 frames, so the render covers about eight rows and
    // includes the end of the range.
    const int slot = b.add(testing::device(20, {r}, 1, 1, 1));
    b.connect(slot, 0);
    const auto out = testing::renderSong(b.build(), 44100);
    EXPECT_GT(testing::peak(out), 0.01);
    EXPECT_TRUE(testing::allFinite(out));
}

// Every device type of this family in one chain, with parameter rows drawn at random (every
// byte 0..254, so every undefined value turns up): the output stays finite.
TEST(UnisonSynth, RandomRowsThroughTheEffectChainStayFinite) {
    std::uint32_t seed = 99;
    auto next = [&seed](int n) {
        // Unsigned arithmetic wraps, so the sequence is the same on every run. next(255) yields 0
        // to 254 and never the keep value 0xFF.
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>((seed >> 8) % n);
    };
    auto rows = [&](int count, int record, int noteColumns) {
        std::vector<Row> table;
        for (int i = 0; i < count; ++i) {
            Row r(record);
            for (int j = 0; j < record - noteColumns; ++j) r[j] = next(255);
            // A note column gets a random note byte in about one row of three and a release in the
            // others.
            for (int j = record - noteColumns; j < record; ++j) r[j] = next(3) == 0 ? next(255) : 0xFF;
            table.push_back(r);
        }
        return table;
    };
    SongBuilder b;
    b.tempo(200, 8);
    const int synth = b.add(testing::device(20, rows(40, UnisonSynth::columnCount + 2, 2), 2, 0, 65535));
    // A braced list is evaluated from left to right, so slots are handed out in chain order. The
    // default processing order then renders each effect after the one feeding it; otherwise its
    // input would arrive too late.
    const int chain[] = {b.add(testing::device(24, rows(40, 8, 0))), b.add(testing::device(4, rows(40, 3, 0))),
                         b.add(testing::device(9, rows(40, 9, 0))),  b.add(testing::device(8, rows(40, 3, 0))),
                         b.add(testing::device(5, rows(40, 10, 0))), b.add(testing::device(22, rows(40, 5, 0)))};
    b.connect(synth, chain[0]);
    for (int k = 0; k + 1 < 6; ++k) b.connect(chain[k], chain[k + 1]);
    b.connect(chain[5], 0);
    // At 2646000 / 1600 = 1653 frames a row, the 40 rows are over after about 66,000 of the
    // 352,800 frames. The rest runs on the last row's settings, time enough for feedback to build
    // up.
    const auto out = testing::renderSong(b.build(), 44100 * 8, 777);
    EXPECT_TRUE(testing::allFinite(out));
    EXPECT_GT(testing::peak(out), 1e-3);  // something came through
}

}  // namespace
}  // namespace vexa::synth
