// Type 18: the sample kit, from GSM samples in the song to the voices' output.
#include "synth/devices/sample_kit.h"
#include "tests/samplers/sampler_fixture.h"
#include "tests/synth/song_fixture.h"

namespace vexa::synth::testing {
namespace {

using platform::encodeGsm;

// Marks an unused command or value column. In the note column the same byte means stop, and the
// stop test writes it there as a plain 0xFF.
constexpr std::uint8_t kNone = 0xFF;

// Encodes the tone into a kit entry. The stored length is the encoder's padded one, so a
// 1000-sample tone becomes a 1280-sample slot.
KitSampleRecipe kitSample(int slot, const std::vector<std::int16_t>& pcm, std::uint32_t rate) {
    const auto e = encodeGsm(pcm, rate);
    return {slot, {e.waveFormat.begin(), e.waveFormat.end()}, e.data, e.decodedSamples};
}

// One note column per row: {note, slot, volume, command, value}.
DirectDevice kit(const std::vector<std::vector<std::uint8_t>>& rows, const std::vector<KitSampleRecipe>& samples,
                 int columns = 1, platform::SampleServices services = gsmServices()) {
    // The last argument is the record size: five bytes for each note column.
    return DirectDevice(18, columns, rows, kitExtra(samples), services, makeSampleKit, 5 * columns);
}

// The cast is unchecked. It holds because kit() builds its device with makeSampleKit; a device
// from another factory must not be passed here.
SampleKit& asKit(DirectDevice& d) { return static_cast<SampleKit&>(*d.device); }

// Plays one note through a complete song and compares the output with libgsm's own decoding. At
// 44100 Hz and note 0x41 the step is 1, so output frame t is sample t and no interpolation hides a
// difference.
TEST(SampleKit, GsmSongAtItsOwnRatePlaysThePcmLibgsmDecodes) {
    const auto pcm = testTone(1000);
    const auto reference = nativeLibgsmRoundTrip(pcm);  // 1280 samples
    SongBuilder b;
    DeviceRecipe d = device(18, {{0x41, 4, 128, kNone, kNone}}, 1);
    d.extra = kitExtra({kitSample(4, pcm, 44100)});
    const int slot = b.add(d);
    b.connect(slot, 0);
    const auto out = renderSong(b.build(), 1400, 512, gsmServices());
    const int n = static_cast<int>(reference.size());
    for (int t = 0; t < n; ++t) {
        // Scaling by 32767 brings the float output back to 16-bit units; the tolerance covers
        // float rounding only and is far below one sample step.
        ASSERT_NEAR(out[2 * t] * 32767.0, reference[t], 2e-3) << "frame " << t;
        ASSERT_EQ(out[2 * t], out[2 * t + 1]);
    }
    // The read past the end is clamped to the last sample for one frame, then the voice stops.
    EXPECT_NEAR(out[2 * n] * 32767.0, reference[n - 1], 2e-3);
    // Exact zero is required here, not a small value: a stopped voice may add nothing at all.
    for (int t = n + 1; t < 1400; ++t) ASSERT_EQ(out[2 * t], 0.0f);
}

// The step is the note's frequency relative to C4 times the sample rate over 44100. So 22050 Hz at
// C4 gives 0.5, and 8000 Hz multiplies the note ratio by about 0.181. The ratios come from the
// same frequency table, which keeps rounding differences out of the comparison.
TEST(SampleKit, RateAndNoteSetTheStep) {
    const auto pcm = testTone(640);
    struct Case {
        const char* name;
        std::uint32_t rate;
        std::uint8_t note;
        float step;
    };
    NoteFrequencyTable f;
    const Case cases[] = {
        {"44.1 kHz at C4", 44100, 0x41, 1.0f},
        {"22.05 kHz at C4", 22050, 0x41, 0.5f},
        {"44.1 kHz an octave up", 44100, 0x51, f[0x51] / f[0x41]},
        {"8 kHz at A4", 8000, 0x4A, f[0x4A] / f[0x41] * (8000.0f / 44100.0f)},
    };
    for (const Case& c : cases) {
        DirectDevice d = kit({{c.note, 0, 0, kNone, kNone}}, {kitSample(0, pcm, c.rate)});
        // The tick reads the row and sets up the voice, so step and gain can be checked before
        // anything is rendered.
        d.device->tick();
        EXPECT_FLOAT_EQ(asKit(d).voice(0).step, c.step) << c.name;
        EXPECT_FLOAT_EQ(asKit(d).voice(0).gain, 1.0f) << c.name << " (volume 0 is 128)";
    }
    // Half speed interpolates halfway between samples.
    DirectDevice d = kit({{0x41, 0, 128, kNone, kNone}}, {kitSample(0, pcm, 22050)});
    d.device->tick();
    d.render(100);
    // Compares with the slot's decoded samples, not with pcm, because GSM is lossy and the two
    // differ.
    const std::int16_t* s = asKit(d).samples(0);
    // At step 0.5 output frame 2t falls on sample t and frame 2t + 1 halfway to the next one. The
    // buffer is stereo, so those left values sit at indices 4t and 4t + 2. The 49 rounds cover 98
    // of the 100 frames.
    for (int t = 0; t < 49; ++t) {
        ASSERT_NEAR(d.buffer[4 * t] * 32767.0, s[t], 2e-3);
        ASSERT_NEAR(d.buffer[4 * t + 2] * 32767.0, (s[t] + s[t + 1]) / 2.0, 2e-3);
    }
}

// Follows two voices through five rows. A note takes voice 0 unless that is armed, and then goes
// to voice 1 even if voice 1 is still sounding. The armed flag, not the playing flag, steers the
// choice, and it is cleared when a block in which the voice ended has been rendered.
TEST(SampleKit, VoicePairingWithArmedFlags) {
    const auto longTone = testTone(44100);
    // 320 samples are exactly one block, so no padding lengthens the tone and it surely ends
    // within the 400-frame render below.
    const auto shortTone = testTone(320);
    // Rows: three notes while the first still plays, then a note after the short one ended.
    DirectDevice d = kit({{0x41, 0, 128, kNone, kNone},
                          {0x41, 0, 128, kNone, kNone},
                          {0x41, 1, 128, kNone, kNone},
                          {0, 0, 0, 0, 0},
                          {0x41, 0, 128, kNone, kNone}},
                         {kitSample(0, longTone, 44100), kitSample(1, shortTone, 44100)});
    SampleKit& k = asKit(d);
    d.device->tick();
    EXPECT_TRUE(k.voice(0).playing && k.armed(0));
    EXPECT_FALSE(k.voice(1).playing);
    EXPECT_EQ(d.render(100), 1);
    d.device->tick();  // second note: voice 0 is armed, so voice 1
    EXPECT_TRUE(k.voice(1).playing && k.armed(1));
    EXPECT_EQ(k.voice(1).slot, 0);
    EXPECT_EQ(d.render(100), 1);
    EXPECT_FLOAT_EQ(k.voice(1).position, 100.0f);
    d.device->tick();  // third note cuts the second off on voice 1
    EXPECT_EQ(k.voice(1).slot, 1);
    EXPECT_FLOAT_EQ(k.voice(1).position, 0.0f);
    // Voice 0 went on undisturbed through both later notes: two renders of 100 frames at step 1.
    EXPECT_FLOAT_EQ(k.voice(0).position, 200.0f);
    d.render(400);  // the short sample ends: voice 1 is disarmed after the block
    EXPECT_FALSE(k.voice(1).playing);
    EXPECT_FALSE(k.armed(1));
    EXPECT_TRUE(k.armed(0));
    d.device->tick();  // an empty row changes nothing
    d.device->tick();  // voice 0 still armed: the new note goes to voice 1 again
    EXPECT_TRUE(k.voice(1).playing);
    EXPECT_EQ(k.voice(1).slot, 0);
}

// A stop row still writes its other columns into the voice: volume 77 and command 9 are stored
// although nothing plays. The position returns to 0, so no remnant of the old note is left to
// resume.
TEST(SampleKit, StopRowStopsArmedVoicesAndRenderThenReportsNothing) {
    DirectDevice d = kit({{0x41, 0, 128, kNone, kNone}, {0xFF, 0, 77, 9, 10}}, {kitSample(0, testTone(4000), 44100)});
    SampleKit& k = asKit(d);
    d.device->tick();
    EXPECT_EQ(d.render(64), 1);
    d.device->tick();
    EXPECT_FALSE(k.voice(0).playing);
    EXPECT_EQ(k.voice(0).volume, 77);
    EXPECT_EQ(k.voice(0).command, 9);
    EXPECT_FLOAT_EQ(k.voice(0).position, 0.0f);
    // The render result tells whether any voice had work to do. It was 1 while the note sounded,
    // and after the stop it must be 0, together with a silent buffer.
    EXPECT_EQ(d.render(64), 0);
    EXPECT_EQ(peak(d.buffer), 0.0);
    EXPECT_FALSE(k.armed(0));
}

TEST(SampleKit, CommandsDelayAndOffsetAndVolume) {
    const auto pcm = testTone(2000);
    const auto spec = kitSample(0, pcm, 44100);
    // Reference: the plain note.
    DirectDevice plain = kit({{0x41, 0, 128, kNone, kNone}}, {spec});
    plain.device->tick();
    plain.render(3000);
    const int n = asKit(plain).sampleLength(0);
    // 2000 samples are padded to 7 blocks of 320. The offset command below scales by this padded
    // length, not by 2000.
    ASSERT_EQ(n, 2240);

    DirectDevice delayed = kit({{0x41, 0, 128, 237, 2}}, {spec});
    delayed.device->tick();
    delayed.render(3000);
    // Command 237 delays the start by 255 frames per unit of value: 2 gives 510 silent frames.
    for (int t = 0; t < 510; ++t) ASSERT_EQ(delayed.buffer[2 * t], 0.0f) << t;
    // The shift is a whole number of frames, so the delayed note must repeat the plain one bit for
    // bit. Frame 2499 reads plain frame 1989, still inside the 2240 samples.
    for (int t = 510; t < 2500; ++t) ASSERT_EQ(delayed.buffer[2 * t], plain.buffer[2 * (t - 510)]) << t;

    DirectDevice offset = kit({{0x41, 0, 128, 9, 128}}, {spec});
    offset.device->tick();
    // Command 9 starts at value / 255 of the length: 128 * 2240 / 255 is about 1124.39.
    EXPECT_FLOAT_EQ(asKit(offset).voice(0).position, static_cast<float>(128 * n) / 255.0f);
    offset.render(100);
    const std::int16_t* s = asKit(offset).samples(0);
    const float p = 128.0f * n / 255.0f;
    const int k0 = static_cast<int>(p);
    // The start lies between samples 1124 and 1125, so the first frame is already interpolated.
    // The tolerance is wider than elsewhere because a float near 1124 has steps of about 0.0001,
    // and the difference between the neighbouring samples multiplies that error.
    EXPECT_NEAR(offset.buffer[0] * 32767.0, s[k0] + (s[k0 + 1] - s[k0]) * (p - k0), 2e-2);

    // A command with value 0xFF, or an unknown command, does nothing.
    for (auto row :
         {std::vector<std::uint8_t>{0x41, 0, 128, 237, kNone}, std::vector<std::uint8_t>{0x41, 0, 128, 5, 7}}) {
        DirectDevice other = kit({row}, {spec});
        other.device->tick();
        other.render(3000);
        EXPECT_EQ(other.buffer, plain.buffer);
    }

    DirectDevice loud = kit({{0x41, 0, 255, kNone, kNone}}, {spec});
    loud.device->tick();
    loud.render(3000);
    // Volume 128 is unity, so 255 gives a gain of about 1.99. Every 97th frame is enough to check
    // a constant factor, and all of them lie before the sample's end.
    for (int t = 0; t < 2000; t += 97) ASSERT_FLOAT_EQ(loud.buffer[2 * t], plain.buffer[2 * t] * (255.0f / 128.0f));
}

// A note on a slot without usable samples still starts its voice. The voice finds nothing to play,
// stops during the first render and leaves the second with nothing to do. The causes differ, but
// what can be seen from outside is the same.
TEST(SampleKit, SlotsWithoutSamplesAreSilent) {
    const auto pcm = testTone(640);
    auto zeroRate = kitSample(2, pcm, 44100);
    // Bytes 4 to 7 of the header are the 32-bit sample rate.
    zeroRate.waveFormat[4] = zeroRate.waveFormat[5] = zeroRate.waveFormat[6] = zeroRate.waveFormat[7] = 0;
    auto notGsm = kitSample(3, pcm, 44100);
    // Byte 0 is the low byte of the format tag: this turns 49 into 1, plain PCM.
    notGsm.waveFormat[0] = 1;
    struct Case {
        const char* name;
        std::uint8_t slot;
        platform::SampleServices services;
    };
    const Case cases[] = {
        {"slot without a sample", 5, gsmServices()},
        {"slot above 9", 12, gsmServices()},
        {"sample rate 0", 2, gsmServices()},
        {"header that is not GSM", 3, gsmServices()},
        {"no decoder", 0, {}},
    };
    for (const Case& c : cases) {
        // The offset command is included on purpose: with length 0 the start works out as 100 * 0
        // / 255 = 0, and no sample may be read there.
        DirectDevice d = kit({{0x41, c.slot, 128, 9, 100}}, {kitSample(0, pcm, 44100), zeroRate, notGsm}, 1,
                             c.services);
        d.device->tick();
        EXPECT_EQ(asKit(d).sampleLength(c.slot), 0) << c.name;
        EXPECT_EQ(d.render(64), 1) << c.name << ": the voice was asked to render";
        EXPECT_EQ(peak(d.buffer), 0.0) << c.name;
        EXPECT_FALSE(asKit(d).voice(0).playing) << c.name;
        EXPECT_EQ(d.render(64), 0) << c.name;
    }
}

// The slot's length is the smaller of the stored length and what the data decodes to. A stored 500
// keeps block one and 180 samples of block two; a stored 2000 must not expose 1360 samples that
// were never decoded.
TEST(SampleKit, BufferLengthFollowsTheStoredLengthAndTheBytesDecoded) {
    const auto pcm = testTone(640);  // two blocks, 640 decoded samples
    struct Case {
        const char* name;
        std::uint32_t stored;
        int length;
    };
    const Case cases[] = {
        {"stored as decoded", 640, 640},
        {"stored shorter: decoding stops at the buffer's end", 500, 500},
        {"stored longer: the slot holds what was decoded", 2000, 640},
        {"stored 0", 0, 0},
    };
    for (const Case& c : cases) {
        auto spec = kitSample(7, pcm, 44100);
        spec.decodedSamples = c.stored;
        DirectDevice d = kit({{0x41, 7, 128, kNone, kNone}}, {spec});
        EXPECT_EQ(asKit(d).sampleLength(7), c.length) << c.name;
    }
}

// Ten bytes missing from the end damage the second entry, which is dropped whole; the first stays
// usable. With no extra data at all the kit is simply empty, and a note on it behaves like one on
// an empty slot.
TEST(SampleKit, TruncatedExtraDataKeepsTheWholeEntries) {
    const auto pcm = testTone(320);
    auto extra = kitExtra({kitSample(1, pcm, 44100), kitSample(2, pcm, 44100)});
    extra.resize(extra.size() - 10);
    DirectDevice d(18, 1, {{0x41, 2, 128, kNone, kNone}}, extra, gsmServices(), makeSampleKit, 5);
    EXPECT_EQ(static_cast<SampleKit&>(*d.device).sampleLength(1), 320);
    EXPECT_EQ(static_cast<SampleKit&>(*d.device).sampleLength(2), 0);
    d.device->tick();
    d.render(64);
    EXPECT_EQ(peak(d.buffer), 0.0);
    DirectDevice empty(18, 1, {{0x41, 0, 128, kNone, kNone}}, {}, gsmServices(), makeSampleKit, 5);
    empty.device->tick();
    EXPECT_EQ(empty.render(64), 1);
    EXPECT_EQ(empty.render(64), 0);
}

}  // namespace
}  // namespace vexa::synth::testing
