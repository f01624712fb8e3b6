// Types 21 and 23: the granular samplers, their grains, draw order, boundaries and samples.
#include "runtime/random.h"
#include "platform/soundbank/file_sound_bank.h"
#include "synth/devices/granular_sampler.h"
#include "tests/samplers/sampler_fixture.h"
#include "tests/synth/song_fixture.h"

namespace vexa::synth::testing {
namespace {

using P = GranularSampler::Column;

// The synthesizer's generator as it stands after the shared tables were built.
LinearCongruential generatorAfterTables() {
    LinearCongruential g;
    // 2048 + 1048576 = 1050624 draws are skipped. The tests replay this copy beside the device to
    // predict its draws, so a count that differs from the device's own start would shift every
    // prediction.
    for (int i = 0; i < 2048 + (1 << 20); ++i) g.next();
    return g;
}
// Takes one draw and advances g, so the order of calls matters. Both ends are reachable: a draw of
// 0 gives 0 and 32767 gives 1.
float unitOf(LinearCongruential& g) { return static_cast<float>(g.next()) / 32767.0f; }

// A row of parameters in the type-23 layout (type 21 drops pitchSpread), then the notes.
std::vector<std::uint8_t> row(bool bank, std::vector<std::pair<P, std::uint8_t>> values,
                              std::vector<std::uint8_t> notes, std::uint8_t fill = 0) {
    // Values are stored by their type-23 column for both types. The pitchSpread byte is erased
    // only afterwards, since erasing it first would shift the columns behind it; a pitchSpread
    // given for type 21 is therefore dropped.
    std::vector<std::uint8_t> params(P::columnCount, fill);
    for (auto [p, v] : values) params[p] = v;
    if (!bank) params.erase(params.begin() + P::pitchSpread);
    params.insert(params.end(), notes.begin(), notes.end());
    return params;
}

// Long steady grains and voice: after a 1-frame attack and decay every envelope holds at
// 254/255 for about 10 s. (0xFF in a row keeps a value, so 254 is the largest settable.)
std::vector<std::pair<P, std::uint8_t>> steady(std::vector<std::pair<P, std::uint8_t>> extra) {
    std::vector<std::pair<P, std::uint8_t>> v = {
        {P::level, 254}, {P::grainSustain, 254}, {P::grainHold, 254}, {P::sustain, 254}, {P::hold, 254}};
    // The extra values come last and row() assigns in order, so they override the defaults: a
    // level of 200 in extra replaces the 254 above.
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
}

DirectDevice songSampler(const std::vector<std::vector<std::uint8_t>>& rows, const std::vector<std::uint8_t>& extra,
                         int columns = 1, platform::SampleServices services = gsmServices()) {
    // The last argument is the row width, 16 parameters plus one note per column. bankSampler
    // passes 17 because its rows keep the pitchSpread byte.
    return DirectDevice(21, columns, rows, extra, services, makeGranularSampler, 16 + columns);
}

DirectDevice bankSampler(const std::vector<std::vector<std::uint8_t>>& rows, const BankWaveRef& ref,
                         const platform::SoundBank* bank, int columns = 1) {
    // There is no GSM decoder here, only the bank. The bank is a plain pointer that may be null,
    // and its owner has to keep it alive for as long as the device may read it.
    return DirectDevice(23, columns, rows, bankExtra(ref), {nullptr, bank}, makeBankGranularSampler, 17 + columns);
}

// The cast is unchecked: d must hold a device made by one of the two granular factories used
// above.
GranularSampler& asGranular(DirectDevice& d) { return static_cast<GranularSampler&>(*d.device); }

std::vector<std::uint8_t> rawExtra(const std::vector<std::int16_t>& pcm, int loopMode = 0) {
    return granularRawExtra(platform::gsmWaveFormat(44100), loopMode, pcm);
}

// An in-memory bank.
class MemoryBank : public platform::SoundBank {
public:
    explicit MemoryBank(std::vector<std::int16_t> wave) : wave_(std::move(wave)) {}
    // The offset is ignored and the read succeeds whatever it is, so tests with this bank look at
    // the device alone. Offsets and failed reads are tested with FileSoundBank.
    bool readWave(std::uint32_t, std::vector<std::int16_t>& samples) const override {
        samples = wave_;
        return true;
    }

private:
    std::vector<std::int16_t> wave_;
};

// Predicts the direction of the first grain, divides each output frame by the expected gain, and
// compares the quotient with the stored sample. GSM is lossy, so its case compares with a libgsm
// round trip instead of the input.
TEST(GranularSampler, SongSamplesPlayThePcmTheyHoldAtC4) {
    const auto pcm = testTone(1000);
    const auto gsm = platform::encodeGsm(pcm, 44100);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> extra;
        std::vector<std::int16_t> expected;
    };
    const Case cases[] = {
        {"raw samples", rawExtra(pcm), pcm},
        {"GSM samples decode to what libgsm gives", granularGsmExtra(gsm.waveFormat, 0, gsm.data, gsm.decodedSamples),
         nativeLibgsmRoundTrip(pcm)},
    };
    // The first grain's direction is the second draw after the shared tables.
    LinearCongruential g = generatorAfterTables();
    // The first draw is the grain's position, which has no effect here because positionSpread is
    // 0. The low bit of the second draw chooses backwards.
    g.next();
    const bool backwards = g.next() & 1;
    for (const Case& c : cases) {
        SongBuilder b;
        // A backwards grain starts near the end and a forwards grain at the beginning, so either
        // has almost the whole sample to run through.
        DeviceRecipe d = device(21,
                                {row(false, steady({{P::density, 254}, {P::position, backwards ? 254 : 0}}), {0x41})},
                                1);
        d.extra = c.extra;
        b.connect(b.add(d), 0);
        const auto out = renderSong(b.build(), 1200, 300, gsmServices());
        const int n = static_cast<int>(c.expected.size());
        // With n = 1000 and position 254, 997 * 254 / 255 + 1 = 994.09, which is cut to sample
        // 994.
        const int centre = backwards ? static_cast<int>((n - 3) * (254.0f / 255.0f) + 1) : 1;
        // Gain, pan and both envelopes: level 254, pan 0.5, and the envelopes' steady values.
        const float level = 254.0f / 255.0f;
        const float sustain = 254.0f / 255.0f;
        // The envelope value is squared because the grain and the voice each apply one of the same
        // shape: 0 at frame 0, 1 at frame 1, then 254/255. The root of 0.5 is the gain of each
        // channel at centre pan.
        auto factor = [&](int t) {
            const float e = t == 0 ? 0.0f : (t == 1 ? 1.0f : sustain);
            return level * std::sqrt(0.5f) * e * e / 32766.0f;
        };
        EXPECT_EQ(out[0], 0.0f) << c.name << ": both envelopes start at 0";
        // Forwards from sample 1, or backwards from the centre, one sample per frame.
        const int frames = std::min(backwards ? centre - 1 : n - 3, 1200);
        // Guards against a pass on almost no data if the decoded sample came out short.
        ASSERT_GT(frames, 900) << c.name;
        // Starts at frame 1, since factor(0) is 0 and would be a divisor.
        for (int t = 1; t < frames; ++t) {
            const int k = backwards ? centre - t : 1 + t;
            ASSERT_NEAR(out[2 * t] / factor(t), c.expected[k], 4e-3) << c.name << " frame " << t;
            // Output is interleaved stereo, and a pan of 0.5 must give both channels the same
            // value.
            ASSERT_EQ(out[2 * t], out[2 * t + 1]);
        }
    }
}

TEST(GranularSampler, GrainsPlayForwardsOrBackwardsThroughTheSample) {
    // The same sample played by a first grain drawn forwards and one drawn backwards: the
    // generator is advanced before the note so that the direction draw comes out as wanted.
    const auto pcm = testTone(1000);
    const auto gsm = platform::encodeGsm(pcm, 44100);
    const auto expected = nativeLibgsmRoundTrip(pcm);
    const int n = static_cast<int>(expected.size());
    for (bool backwards : {false, true}) {
        DirectDevice d = songSampler({row(false, steady({{P::density, 254}, {P::position, 128}}), {0x41})},
                                     granularGsmExtra(gsm.waveFormat, 0, gsm.data, gsm.decodedSamples));
        LinearCongruential g = generatorAfterTables();
        // Looks ahead on a copy: one draw for the position, then the one that would decide the
        // direction. If it is the wrong way, g and the device's generator each advance by one
        // draw, which keeps them in step. This has to finish before the note starts, because its
        // grains draw from the same generator.
        for (;;) {
            LinearCongruential ahead = g;
            ahead.next();
            if (((ahead.next() & 1) != 0) == backwards) break;
            g.next();
            d.env->synthRandom();
        }
        d.device->tick();
        d.render(400);
        const GranularSampler& s = asGranular(d);
        const int centre = s.settings().centre;
        // Position 128 lies just past the middle: for n = 1000, 997 * 128 / 255 + 1 = 501.45, cut
        // to 501.
        ASSERT_EQ(centre, static_cast<int>((n - 3) * (128.0f / 255.0f) + 1));
        const float factor = (254.0f / 255.0f) * std::sqrt(0.5f) * (254.0f / 255.0f) * (254.0f / 255.0f) / 32766.0f;
        // From frame 2 both envelopes hold at 254/255, so one constant factor serves the whole
        // loop.
        for (int t = 2; t < 400; ++t) {
            const int k = backwards ? centre - t : centre + t;
            ASSERT_NEAR(d.buffer[2 * t] / factor, expected[k], 4e-3) << (backwards ? "backwards " : "forwards ") << t;
        }
    }
}

TEST(GranularSampler, DensitySetsTheGrainInterval) {
    const auto pcm = testTone(44100);
    struct Case {
        const char* name;
        std::uint8_t density;
        int frames;
        int grains;
    };
    // The two density 254 cases sit on either side of the boundary: frames 0 to 87853 hold one
    // grain, and frame 87854 starts the second. At density 0 a grain starts on each frame until
    // 128 are active.
    const Case cases[] = {
        {"density 254: the first grain at once", 254, 87854, 1},
        {"density 254: the next after 87854 frames", 254, 87855, 2},
        {"density 0: one grain per frame", 0, 100, 100},
        {"density 0: at most 128 grains", 0, 300, 128},
    };
    for (const Case& c : cases) {
        DirectDevice d = songSampler({row(false, steady({{P::density, c.density}, {P::position, 128}}), {0x41})},
                                     rawExtra(pcm, 1));
        d.device->tick();
        EXPECT_EQ(asGranular(d).settings().spawnInterval, c.density == 254 ? 87854 : 1);
        // Renders in blocks of at most 4410 frames, so the spawn countdown has to carry over from
        // one call to the next. 87854 frames take 19 full blocks and one of 4064.
        for (int done = 0; done < c.frames; done += 4410) d.render(std::min(4410, c.frames - done));
        EXPECT_EQ(asGranular(d).voice(1).activeGrains, c.grains) << c.name;
    }
    // A full voice draws nothing more: 128 grains of 4 draws each.
    DirectDevice d = songSampler({row(false, steady({{P::position, 128}}), {0x41})}, rawExtra(pcm, 1));
    d.device->tick();
    d.render(300);
    LinearCongruential g = generatorAfterTables();
    // The four draws are position, direction, gain and pan, 512 in all. The remaining 172 of the
    // 300 frames must not touch the generator, or the next values would differ.
    for (int i = 0; i < 128 * 4; ++i) g.next();
    EXPECT_EQ(d.env->synthRandom(), g.next());
}

TEST(GranularSampler, GrainsDrawInTheirOrder) {
    const auto pcm = testTone(44100);
    struct Case {
        const char* name;
        int type;
        bool forward;
    };
    const Case cases[] = {{"type 21", 21, false}, {"type 23", 23, false}, {"type 23 forwards only", 23, true}};
    MemoryBank bank(pcm);
    for (const Case& c : cases) {
        const bool isBank = c.type == 23;
        // All spreads are non-zero, so a draw used in the wrong place changes a checked field. The
        // level of 200 replaces the 254 from steady().
        const auto r = row(isBank,
                           steady({{P::density, 254},
                                   {P::position, 128},
                                   {P::positionSpread, 10},
                                   {P::level, 200},
                                   {P::levelSpread, 100},
                                   {P::panSpread, 254},
                                   {P::pitchSpread, 254}}),
                           {0x4A});
        // Flag bit 4 makes grains play forwards only; the low bits hold the loop mode, here 1 as
        // in the type 21 case.
        DirectDevice d = isBank
                             ? bankSampler({r}, {static_cast<std::uint8_t>(c.forward ? 4 : 1), 60, 0, 0, 44000}, &bank)
                             : songSampler({r}, rawExtra(pcm, 1));
        GranularSampler& s = asGranular(d);
        d.device->tick();
        d.render(1);
        const GranularSampler::Settings& set = s.settings();
        // The step is the ratio of the played note's frequency to that of 0x41, the note at which
        // a sample plays at its own rate.
        const auto ratio = static_cast<float>(static_cast<double>(NoteFrequencyTable()[0x4A]) /
                                              NoteFrequencyTable()[0x41]);

        LinearCongruential g = generatorAfterTables();
        // Each value with double intermediates, rounded once.
        const double spread = set.spread;
        // The lines from here to pan must stay in this order, as each takes the next draw. The
        // position falls in a window of width spread around the centre.
        const auto p0 = static_cast<float>(unitOf(g) * spread + set.centre - spread / 2.0);
        // A forwards-only grain skips this draw altogether. That leaves 4 draws for type 21, 5 for
        // type 23 and 4 for type 23 forwards only.
        const float direction = c.forward ? 1.0f : ((g.next() & 1) ? -1.0f : 1.0f);
        // The spread works downwards only: a draw of 1 gives the full level and a draw of 0 gives
        // level minus spread, clamped at 0.
        const auto gain = static_cast<float>(
            std::clamp(unitOf(g) * static_cast<double>(set.gainSpread) + set.level - set.gainSpread, 0.0, 1.0));
        // Type 23 takes one more draw, between gain and pan, and shifts the step by up to half of
        // pitchSpread either way. Type 21 has no such draw.
        const float step = isBank ? static_cast<float>(ratio + (unitOf(g) - 0.5) * set.pitchSpread) : ratio;
        const auto pan = static_cast<float>(unitOf(g) * static_cast<double>(set.panSpread) + 0.5 - set.panSpread / 2.0);

        const GranularSampler::Grain& grain = s.voice(1).grains[0];
        ASSERT_TRUE(grain.active) << c.name;
        EXPECT_EQ(grain.direction, direction) << c.name;
        EXPECT_EQ(grain.gain, gain) << c.name;
        EXPECT_EQ(grain.step, step) << c.name;
        EXPECT_EQ(grain.pan, pan) << c.name;
        // One frame has been rendered, so the grain has already moved one step from its start and
        // its age is 1.
        EXPECT_EQ(grain.position, p0 + step * direction) << c.name;
        EXPECT_EQ(grain.age, 1u) << c.name;
        EXPECT_EQ(d.env->synthRandom(), g.next()) << c.name << ": no further draws";
    }
}

TEST(GranularSampler, DirectionAndGainStatistics) {
    const auto pcm = testTone(44100);
    MemoryBank bank(pcm);
    struct Case {
        const char* name;
        std::uint8_t flags;
        std::uint8_t level;
        std::uint8_t levelSpread;
        int minBackwards, maxBackwards;
        int minSilent, maxSilent;
    };
    // The bounds of 40 and 88 are 64 plus or minus 24, around half of the 128 grains. In the last
    // case the gain is u * 254/255 + 128/255 - 254/255, which is below 0 and clamped to silence
    // for u under about 0.496.
    const Case cases[] = {
        {"forwards flag: every grain forwards, one gain", 5, 254, 0, 0, 0, 0, 0},
        {"no flag: about half backwards", 1, 254, 0, 40, 88, 0, 0},
        {"level 128 with full spread: about half silent", 5, 128, 254, 0, 0, 40, 88},
    };
    for (const Case& c : cases) {
        const auto r = row(true, steady({{P::position, 128}, {P::level, c.level}, {P::levelSpread, c.levelSpread}}),
                           {0x41});
        DirectDevice d = bankSampler({r}, {c.flags, 60, 0, 0, 44000}, &bank);
        d.device->tick();
        // Density is 0 here, so one grain starts per frame and 128 frames fill all the voice's
        // grain slots that the loop below reads.
        d.render(128);
        int backwards = 0;
        int silent = 0;
        for (const auto& g : asGranular(d).voice(1).grains) {
            backwards += g.direction < 0;
            silent += g.gain == 0.0f;
            if (c.levelSpread == 0) {
                // Exact equality holds because with no spread the draw is multiplied by 0 and the
                // level passes through unchanged.
                EXPECT_EQ(g.gain, 254.0f / 255.0f) << c.name;
            }
        }
        EXPECT_GE(backwards, c.minBackwards) << c.name;
        EXPECT_LE(backwards, c.maxBackwards) << c.name;
        EXPECT_GE(silent, c.minSilent) << c.name;
        EXPECT_LE(silent, c.maxSilent) << c.name;
    }
}

TEST(BankGranularSampler, NotesPlayRelativeToTheRootKey) {
    struct Case {
        int note, root, entry;
    };
    // The high digit counts as 12 steps and a root above 60 lowers the result. 0x51 with root 72
    // is 5 * 12 + 1 - 12 = 49 = 4 * 12 + 1, hence 0x41; 0x4C with root 60 is 4 * 12 + 12 = 60 = 5
    // * 12, hence 0x50. The last two cases run off the table and stop at 0 and 254.
    const Case cases[] = {{0x41, 60, 0x41}, {0x51, 72, 0x41}, {0x41, 61, 0x40},
                          {0x4C, 60, 0x50}, {0x01, 127, 0},   {0xFE, 0, 254}};
    for (const Case& c : cases)
        EXPECT_EQ(BankGranularSampler::bankNoteEntry(c.note, c.root), c.entry) << c.note << " root " << c.root;

    MemoryBank bank(testTone(44100));
    // With root 60, note 0x41 plays at the stored rate; one octave up or down doubles or halves
    // the step. pitchSpread is 0, so its draw does not disturb the result.
    for (auto [note, step] : {std::pair<std::uint8_t, float>{0x41, 1.0f}, {0x51, 2.0f}, {0x31, 0.5f}}) {
        DirectDevice d = bankSampler({row(true, steady({{P::position, 128}}), {note})}, {4, 60, 0, 0, 44000}, &bank);
        d.device->tick();
        d.render(1);
        EXPECT_NEAR(asGranular(d).voice(1).grains[0].step, step, 1e-5) << int(note);
    }
}

TEST(BankGranularSampler, MissingOrShortBankLeavesTheDeviceWithoutSample) {
    const auto path = tempPath("grain-bank.dls");
    const auto wave = testTone(2000);
    writeBytes(path, bankBytes(64, wave));
    const platform::FileSoundBank file(path);
    const platform::FileSoundBank missing(tempPath("absent.dls"));
    // Measured after the file is written, so that the offset case below lies 10 bytes past the
    // real end.
    const auto fileSize = static_cast<std::uint32_t>(std::filesystem::file_size(path));
    struct Case {
        const char* name;
        const platform::SoundBank* bank;
        std::uint32_t offset;
        bool sample;
    };
    // Only offset 64 matches where bankBytes was told to put the wave. Offset 60 starts the read 4
    // bytes early, so other bytes are taken for the length.
    const Case cases[] = {
        {"bank file", &file, 64, true},
        {"no bank service", nullptr, 64, false},
        {"bank file missing", &missing, 64, false},
        {"offset beyond the file", &file, fileSize + 10, false},
        {"length runs past the end", &file, 60, false},
    };
    for (const Case& c : cases) {
        DirectDevice d = bankSampler({row(true, steady({{P::position, 128}}), {0x41})}, {4, 60, c.offset, 0, 100},
                                     c.bank);
        d.device->tick();
        EXPECT_EQ(asGranular(d).hasSample(), c.sample) << c.name;
        // Without a sample the device reports no output at all (0), not just a silent buffer.
        EXPECT_EQ(d.render(256), c.sample ? 1 : 0) << c.name;
        if (c.sample) {
            // samples() ends with two padding entries behind the wave, which are left out of the
            // comparison.
            EXPECT_EQ(std::vector<std::int16_t>(asGranular(d).samples().begin(), asGranular(d).samples().end() - 2),
                      wave);
            EXPECT_GT(peak(d.buffer), 0.0);
        } else {
            EXPECT_EQ(peak(d.buffer), 0.0) << c.name;
        }
    }
    std::filesystem::remove(path);
}

TEST(GranularSampler, ReleaseAndVoicePairing) {
    const auto pcm = testTone(4000);
    // The long grain attack and decay put the release point well beyond the 50 frames rendered
    // before the release, so the jump shows. grainHold 0 overrides the 254 from steady().
    const auto params = steady(
        {{P::density, 0}, {P::position, 128}, {P::grainAttack, 100}, {P::grainDecay, 100}, {P::grainHold, 0}});
    // Each tick plays one row. 0xFF releases, 0 brings no new note, and the other three values are
    // notes that alternate between the voices.
    DirectDevice d = songSampler({row(false, params, {0xFF}), row(false, params, {0x41}), row(false, params, {0xFF}),
                                  row(false, params, {0}), row(false, params, {0x45}), row(false, params, {0x48})},
                                 rawExtra(pcm, 1));
    GranularSampler& s = asGranular(d);
    d.device->tick();  // a release on idle voices changes nothing
    EXPECT_TRUE(s.voice(0).idle && s.voice(1).idle);
    EXPECT_EQ(s.voice(0).time, 0u);
    d.device->tick();  // the first note goes to voice 1
    EXPECT_FALSE(s.voice(1).idle);
    d.render(50);
    EXPECT_EQ(s.voice(1).time, 50u);
    d.device->tick();  // release: the time jumps to the grain envelope's attack + decay + hold
    const auto& g = s.settings().grain;
    const std::uint32_t released = g.attack + g.decay + g.hold;
    EXPECT_EQ(s.voice(1).time, released);
    d.render(10);
    d.device->tick();  // the pending release repeats and never moves time backwards
    // The time is already 10 frames past the release point, so releasing again must keep it rather
    // than set it back to released.
    EXPECT_EQ(s.voice(1).time, released + 10);
    d.device->tick();  // the next note alternates to voice 0; voice 1 is released again
    EXPECT_FALSE(s.voice(0).idle);
    EXPECT_EQ(s.voice(0).time, 0u);
    d.device->tick();  // and back to voice 1, which restarts
    EXPECT_EQ(s.voice(1).time, 0u);
    // Voice 0 was still at time 0, so the change of voice must have released it and moved it to
    // the release point or beyond.
    EXPECT_GE(s.voice(0).time, released);
}

TEST(GranularSampler, EndOfTheVoiceEnvelope) {
    const auto pcm = testTone(4000);
    // A voice envelope of 4 frames; grains that would last 10 s.
    const auto params = std::vector<std::pair<P, std::uint8_t>>{
        {P::density, 0}, {P::position, 128}, {P::level, 254}, {P::grainSustain, 254}, {P::grainHold, 254}};
    DirectDevice song = songSampler({row(false, params, {0x41})}, rawExtra(pcm, 1));
    MemoryBank bank(pcm);
    DirectDevice banked = bankSampler({row(true, params, {0x41})}, {4, 60, 0, 0, 3000}, &bank);
    for (DirectDevice* d : {&song, &banked}) {
        d->device->tick();
        d->render(20);
        EXPECT_TRUE(asGranular(*d).voice(1).idle);
    }
    // One grain starts per frame while the voice lives, so the count stops at 5 instead of
    // reaching 20.
    EXPECT_EQ(asGranular(song).voice(1).activeGrains, 5) << "type 21 keeps its grains for the next note";
    EXPECT_EQ(asGranular(banked).voice(1).activeGrains, 0) << "type 23 ends them with the voice";
}

TEST(GranularSampler, ShortSamplesAndOddLoopPointsStayInside) {
    // Dense, spread, fast grains in every loop mode over tiny samples: only finite output,
    // and (under the sanitizers) no read outside the sample and its padding.
    const auto params = steady({{P::density, 0},
                                {P::position, 200},
                                {P::positionSpread, 254},
                                {P::levelSpread, 254},
                                {P::panSpread, 254},
                                {P::pitchSpread, 254}});
    // The centre formula uses length - 3, which is negative for 0, 1 and 2 and zero for 3. Length
    // 5 is the first here with room between the ends.
    for (int length : {0, 1, 2, 3, 5}) {
        const auto pcm = testTone(length, 0.3);
        for (int mode : {0, 1, 2}) {
            for (std::uint8_t note : {std::uint8_t{0x01}, std::uint8_t{0x41}, std::uint8_t{0xFE}}) {
                DirectDevice song = songSampler({row(false, params, {note})}, rawExtra(pcm, mode));
                song.device->tick();
                // Even an empty sample counts as one: the device still reports output, unlike a
                // bank sampler whose read failed.
                EXPECT_EQ(song.render(600), 1);
                EXPECT_TRUE(allFinite(song.buffer)) << length << " " << mode;
                MemoryBank bank(pcm);
                // An ordinary loop, one whose end lies before its start, and one near the top of
                // the 32-bit range, which would turn negative in a signed int.
                for (auto [start, end] :
                     {std::pair<std::uint32_t, std::uint32_t>{0, 5}, {7, 2}, {0xFFFFFFF0u, 0xFFFFFFFFu}}) {
                    DirectDevice banked = bankSampler({row(true, params, {note})},
                                                      {static_cast<std::uint8_t>(mode), 60, 0, start, end}, &bank);
                    banked.device->tick();
                    EXPECT_EQ(banked.render(600), 1);
                    EXPECT_TRUE(allFinite(banked.buffer));
                }
            }
        }
    }
}

TEST(BankGranularSampler, LoopPointsKeepGrainsBetweenThem) {
    const auto pcm = testTone(3000);
    MemoryBank bank(pcm);
    struct Case {
        const char* name;
        std::uint8_t flags;
        std::uint32_t start, end;
        float low, high;
    };
    // Flags 5 and 6 are forwards only (4) with loop mode 1 or 2. The upper limits allow one sample
    // beyond the loop end: 2001 for an end of 2000, and 3001 where the end of 90000 is cut to the
    // length of 3000.
    const Case cases[] = {
        {"wrap", 5, 1000, 2000, 0.0f, 2001.0f},
        {"bounce", 6, 1000, 2000, 1000.0f, 2001.0f},
        {"loop end beyond the sample is taken as its length", 5, 500, 90000, 0.0f, 3001.0f},
    };
    for (const Case& c : cases) {
        DirectDevice d = bankSampler({row(true, steady({{P::density, 0}, {P::position, 128}}), {0x41})},
                                     {c.flags, 60, 0, c.start, c.end}, &bank);
        d.device->tick();
        // One grain per frame fills the 128 slots, which the check that each is active depends on.
        d.render(128);  // every grain starts at sample 1500
        // Long enough to pass the loop end several times: at one sample per frame, a grain at 1500
        // reaches 2000 after 500 frames, and each further pass from 1000 to 2000 takes 1000.
        d.render(5000);
        for (const auto& g : asGranular(d).voice(1).grains) {
            ASSERT_TRUE(g.active) << c.name;
            EXPECT_GE(g.position, c.low) << c.name;
            EXPECT_LE(g.position, c.high) << c.name;
        }
    }
}

TEST(GranularSampler, GsmWithoutDecoderRunsSilently) {
    const auto gsm = platform::encodeGsm(testTone(640), 44100);
    const auto extra = granularGsmExtra(gsm.waveFormat, 1, gsm.data, gsm.decodedSamples);
    const auto r = row(false, steady({{P::position, 128}}), {0x41});
    // Empty services mean no decoder and no bank. The sample then has length 0, yet the device
    // still runs and reports output, and only the buffer is silent.
    DirectDevice none = songSampler({r}, extra, 1, {});
    none.device->tick();
    EXPECT_EQ(asGranular(none).sampleLength(), 0);
    EXPECT_EQ(none.render(256), 1);
    EXPECT_EQ(peak(none.buffer), 0.0);
    DirectDevice decoded = songSampler({r}, extra);
    EXPECT_EQ(asGranular(decoded).sampleLength(), 640);  // the bytes produced, not n + 10000
    // No note columns: nothing to route.
    DirectDevice noVoices(21, 0, {row(false, {}, {})}, extra, gsmServices(), makeGranularSampler, 16);
    EXPECT_EQ(noVoices.render(16), 0);
}

}  // namespace
}  // namespace vexa::synth::testing
