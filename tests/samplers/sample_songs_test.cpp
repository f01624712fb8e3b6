// Sample devices in whole songs: malformed extra data at the reader, the sample listing,
// and the default services.
#include <sndfile.h>

#include "platform/soundbank/default_sample_services.h"
#include "platform/soundbank/file_sound_bank.h"
#include "runtime/random.h"
#include "synth/device_types.h"
#include "synth/devices/granular_sampler.h"
#include "synth/devices/sample_kit.h"
#include "synth/sample_budget.h"
#include "tests/samplers/sampler_fixture.h"
#include "tests/synth/song_fixture.h"

namespace vexa::synth::testing {
namespace {

// The record size for a device with a single note column, as used by the one-row songs here.
int recordSizeFor(std::uint8_t type) { return recordSize(type, 1); }

// Builds the smallest song that carries the given extra data: one device with a single all-zero
// row, connected to block 0. The bytes go in unchecked, so malformed data reaches the reader as
// written.
std::vector<std::uint8_t> songWith(std::uint8_t type, std::vector<std::uint8_t> extra) {
    SongBuilder b;
    DeviceRecipe d = device(type, {std::vector<std::uint8_t>(recordSizeFor(type), 0)}, 1);
    d.extra = std::move(extra);
    b.connect(b.add(d), 0);
    return b.build();
}

// Damages one field of otherwise valid extra data per case and expects the reader to refuse the
// song with an error that names that field. The undamaged blobs are in the table too, which shows
// that the refusals come from the damage.
TEST(SampleSongs, MalformedExtraDataIsALoadError) {
    const auto gsm = platform::encodeGsm(testTone(640), 8000);
    // The first entry of a kit blob starts after the count in byte 0: slot in byte 1, compressed
    // length in bytes 2 to 5, decoded length in bytes 6 to 9. The patches below rely on these
    // offsets.
    const auto kit = kitExtra({{2, {gsm.waveFormat.begin(), gsm.waveFormat.end()}, gsm.data, gsm.decodedSamples}});
    const auto grains = granularGsmExtra(gsm.waveFormat, 1, gsm.data, gsm.decodedSamples);
    const auto raw = granularRawExtra(gsm.waveFormat, 0, testTone(10));
    // Takes the blob by value and returns the patched copy, so the valid one can be reused. The
    // number is written little-endian: 100000 becomes A0 86 01 00.
    auto set32 = [](std::vector<std::uint8_t> v, std::size_t at, std::uint32_t x) {
        for (int i = 0; i < 4; ++i) v[at + i] = static_cast<std::uint8_t>(x >> (8 * i));
        return v;
    };
    struct Case {
        const char* name;
        std::uint8_t type;
        std::vector<std::uint8_t> extra;
        const char* field;  // empty: loads
    };
    auto eleven = kit;
    eleven[0] = 11;
    auto slot10 = kit;
    slot10[1] = 10;
    // The lengths are chosen for range checks as well as for size. 0xFFFFFFF0 lies so close to the
    // top of 32 bits that adding an offset would wrap: plus 30 it becomes 14, which would look as
    // if it fitted.
    const Case cases[] = {
        {"kit", 18, kit, ""},
        {"kit: more than ten samples", 18, eleven, "sample count"},
        {"kit: slot above 9", 18, slot10, "kit slot"},
        {"kit: compressed length past the blob", 18, set32(kit, 2, 100000), "compressed data"},
        {"kit: decoded length too large", 18, set32(kit, 6, 0x7FFFFFFF), "decoded length"},
        {"granular GSM", 21, grains, ""},
        {"granular: compressed length past the blob", 21, set32(grains, 22, 0xFFFFFFF0u), "compressed data"},
        {"granular: decoded length too large", 21, set32(grains, 26, 0x40000000), "decoded length"},
        {"granular raw", 21, raw, ""},
        {"granular raw: count past the blob", 21, set32(raw, 22, 5000), "samples"},
        {"bank", 23, bankExtra({1, 60, 0, 0, 10}), ""},
    };
    for (const Case& c : cases) {
        const SongReadResult r = readSong(songWith(c.type, c.extra));
        // An empty field name marks blobs that must load; the others go on to the check of the
        // error's field.
        if (*c.field == 0) {
            EXPECT_TRUE(r) << c.name << ": " << r.error.describe();
            continue;
        }
        ASSERT_FALSE(r) << c.name;
        EXPECT_NE(r.error.field.find(c.field), std::string::npos) << c.name << ": " << r.error.describe();
    }
    // A type-23 block cut inside its 14 bytes.
    auto cut = songWith(23, bankExtra({1, 60, 0, 0, 10}));
    cut.erase(cut.end() - 20, cut.end());
    EXPECT_FALSE(readSong(cut));
}

// The listing reports what the song stores, without decoding. The kit's entries come in stored
// order, slot 3 before slot 0, and the decoded length is the stored number: the second entry says
// 500 although its 195 bytes would decode to 960.
TEST(SampleSongs, ListingNamesEverySample) {
    const auto gsm = platform::encodeGsm(testTone(700), 22050);
    SongBuilder b;
    DeviceRecipe kit = device(18, {{0x41, 3, 0, 0xFF, 0xFF}}, 1);
    kit.extra = kitExtra({{3, {gsm.waveFormat.begin(), gsm.waveFormat.end()}, gsm.data, gsm.decodedSamples},
                          {0, {gsm.waveFormat.begin(), gsm.waveFormat.end()}, gsm.data, 500}});
    b.add(kit);
    DeviceRecipe raw = device(21, {std::vector<std::uint8_t>(17, 0)}, 1);
    raw.extra = granularRawExtra(platform::gsmWaveFormat(44100), 2, testTone(12));
    // Raw samples take two bytes each, so 12 samples are listed as 24 bytes. The header supplies
    // the rate of 44100.
    b.add(raw);
    DeviceRecipe bank = device(23, {std::vector<std::uint8_t>(18, 0)}, 1);
    // The first value, 5, is listed as loop mode 1 and as forwards only, so one number carries
    // both settings.
    bank.extra = bankExtra({5, 60, 1234, 10, 20});
    b.add(bank);
    const Song song = loadSong(b.build());
    // Devices are numbered from 1 in the order they were added; block 0 is the one the other songs
    // connect to.
    EXPECT_EQ(describeSamples(song, song.blocks[1]),
              (std::vector<std::string>{"kit slot 3: GSM 6.10, 195 bytes, 960 samples decoded, 22050 Hz",
                                        "kit slot 0: GSM 6.10, 195 bytes, 500 samples decoded, 22050 Hz"}));
    EXPECT_EQ(describeSamples(song, song.blocks[2]),
              std::vector<std::string>{"sample: raw 16-bit, 24 bytes, 12 samples decoded, 44100 Hz, loop mode 2"});
    EXPECT_EQ(describeSamples(song, song.blocks[3]),
              std::vector<std::string>{
                  "sound bank wave at offset 1234, root key 60, loop 10..20, loop mode 1, forwards only"});
}

TEST(SampleSongs, KitSongFromAnEncodedWavPlaysWhatLibgsmDecodes) {
    // The composer's way: a WAV file, gsm-encode, the .gsm file into a kit slot.
    const auto wav = tempPath("kit.wav");
    const auto gsmPath = tempPath("kit.gsm");
    const auto pcm = testTone(1500, 0.02);
    SF_INFO info{};
    // The rate has to be 44100: with note 0x41 the kit then steps one sample per frame, and the
    // output can be compared with the reference index by index.
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(wav.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    sf_writef_short(f, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    sf_close(f);
    std::string error;
    ASSERT_TRUE(platform::gsmEncodeWav(wav, gsmPath, &error)) << error;
    platform::GsmEncoded encoded;
    ASSERT_TRUE(platform::readGsmFile(gsmPath, encoded, &error)) << error;

    SongBuilder b;
    DeviceRecipe kit = device(18, {{0x41, 6, 128, 0xFF, 0xFF}}, 1);
    kit.extra = kitExtra(
        {{6, {encoded.waveFormat.begin(), encoded.waveFormat.end()}, encoded.data, encoded.decodedSamples}});
    b.connect(b.add(kit), 0);
    const auto out = renderSong(b.build(), 1600, 1000, gsmServices());
    const auto reference = nativeLibgsmRoundTrip(pcm);
    // 1500 samples are padded to 5 blocks of 320. The render covers exactly those 1600 frames, so
    // the frame past the sample's end plays no part.
    ASSERT_EQ(reference.size(), 1600u);
    for (int t = 0; t < 1600; ++t) ASSERT_NEAR(out[2 * t] * 32767.0, reference[t], 2e-3) << t;
    std::filesystem::remove(wav);
    std::filesystem::remove(gsmPath);
}

// The default services are looked up once per process: this is the only test that asks for them.
TEST(SampleSongs, DefaultServicesDecodeGsmAndFollowTheBankLookup) {
    const auto path = tempPath("default.dls");
    writeBytes(path, bankBytes(16, testTone(5000)));
    ::setenv("VEXA_SOUND_BANK", path.c_str(), 1);
    // The variable must be set before this call, since the lookup happens in it and its result is
    // kept for the rest of the process.
    const platform::SampleServices& services = platform::defaultSampleServices();
    ::unsetenv("VEXA_SOUND_BANK");
    ASSERT_NE(services.decoder, nullptr);
    ASSERT_NE(services.soundBank, nullptr);
    // The variable is already unset here, so the path must come from the remembered lookup.
    EXPECT_EQ(platform::defaultSoundBankPath(), path);

    // A kit and a bank sampler in one song, both heard on the master bus.
    const auto gsm = platform::encodeGsm(testTone(4000), 44100);
    SongBuilder b;
    DeviceRecipe kit = device(18, {{0x41, 1, 0, 0xFF, 0xFF}}, 1);
    kit.extra = kitExtra({{1, {gsm.waveFormat.begin(), gsm.waveFormat.end()}, gsm.data, gsm.decodedSamples}});
    b.connect(b.add(kit), 0);
    std::vector<std::uint8_t> grains(18, 0);
    grains[3] = 254;                // level
    grains[9] = grains[10] = 254;   // grain sustain, hold
    grains[14] = grains[15] = 254;  // sustain, hold
    // The last byte of the record is the note. Without it the sampler would have nothing to start.
    grains[17] = 0x41;
    DeviceRecipe bank = device(23, {grains}, 1);
    bank.extra = bankExtra({5, 60, 16, 0, 4000});
    b.connect(b.add(bank), 0);
    // One blob serves all three renders, so any difference between them comes from the services
    // alone.
    const auto blob = b.build();
    const auto both = renderSong(blob, 4096, 1024, services);
    EXPECT_GT(peak(both), 0.1);
    // Without a bank the bank sampler is silent, the kit still plays.
    const auto kitOnly = renderSong(blob, 4096, 1024, {services.decoder, nullptr});
    EXPECT_GT(peak(kitOnly), 0.1);
    // The peak test above would pass with the kit alone; the difference is what shows that the
    // bank sampler was heard too.
    EXPECT_NE(both, kitOnly);
    // With neither decoder nor bank both devices must stay exactly silent, and the song still has
    // to render.
    const auto nothing = renderSong(blob, 4096, 1024, {});
    EXPECT_EQ(peak(nothing), 0.0);
    std::filesystem::remove(path);
}

// A bank whose waves have the lengths it is given, by offset; counts whole-wave reads.
class LengthBank : public platform::SoundBank {
public:
    explicit LengthBank(std::vector<std::uint32_t> lengths) : lengths_(std::move(lengths)) {}
    // The offset is used as a plain index into the list of lengths. The counter goes up before the
    // range check, so failed reads count too, and a failed read leaves the caller's vector as it
    // was.
    bool readWave(std::uint32_t offset, std::vector<std::int16_t>& samples) const override {
        ++reads;
        if (offset >= lengths_.size()) return false;
        samples.assign(lengths_[offset], 1);
        return true;
    }
    // Leaves the counter alone, which lets a test tell a question about the length from a read of
    // the whole wave.
    std::optional<std::uint32_t> waveLength(std::uint32_t offset) const override {
        if (offset >= lengths_.size()) return std::nullopt;
        return lengths_[offset];
    }
    // Mutable because readWave is const in the interface but still has to count.
    mutable int reads = 0;

private:
    std::vector<std::uint32_t> lengths_;
};

// Every bank granular device holds its own copy of its wave: the copies count in the song's
// decoded-sample budget with its stored samples, asked of the bank by length alone.
TEST(SampleSongs, BankWavesCountInTheSongsSampleBudget) {
    // All devices in a song use the same offset. The wave is counted once per device, not once per
    // distinct wave, so the total grows with the number of devices.
    const auto songOf = [](int devices, std::uint32_t offset) {
        SongBuilder b;
        for (int k = 0; k < devices; ++k) {
            DeviceRecipe d = device(23, {std::vector<std::uint8_t>(recordSizeFor(23), 0)}, 1);
            d.extra = bankExtra({0, 60, offset, 0, 10});
            b.connect(b.add(d), 0);
        }
        return *readSong(b.build()).song;
    };
    // One wave of the longest allowed length, 16777216 samples. Four of them are 67108864, exactly
    // the song limit, which is still accepted; five are 83886080 and are refused.
    const LengthBank huge({platform::kMaxDecodedSamples});
    EXPECT_EQ(sampleBudgetError(songOf(4, 0), {nullptr, &huge}), "");  // 64 Mi exactly
    const std::string error = sampleBudgetError(songOf(5, 0), {nullptr, &huge});
    EXPECT_NE(error.find("83886080 samples (0 stored, 83886080 read from the sound bank by 5 bank granular devices"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("more than 67108864 (128 MiB), the limit for one song"), std::string::npos) << error;
    // The check must work from waveLength alone. Reading the waves would already use the memory
    // that the budget is there to limit.
    EXPECT_EQ(huge.reads, 0);
    EXPECT_EQ(sampleBudgetError(songOf(5, 1), {nullptr, &huge}), "");  // waves the bank lacks cost nothing
    // Without a bank no wave can be read, so the same five devices add nothing.
    EXPECT_EQ(sampleBudgetError(songOf(5, 0), {}), "");

    // Whoever renders, the devices past the budget get no wave: 25 samples left, waves of 10.
    const LengthBank small({10});
    // The second argument is the number of samples already used up, which leaves 25. Two waves of
    // 10 leave 5, and the third does not fit.
    const BudgetedSoundBank budgeted(small, platform::kMaxSongDecodedSamples - 25);
    std::vector<std::int16_t> wave;
    EXPECT_TRUE(budgeted.readWave(0, wave));
    EXPECT_TRUE(budgeted.readWave(0, wave));
    EXPECT_FALSE(budgeted.readWave(0, wave));
    // The vector still held the second wave, and the refusal has to clear it so that a device
    // cannot go on with stale samples.
    EXPECT_TRUE(wave.empty());
    // Still 2: the third request was turned down by its length and did not reach the bank behind.
    EXPECT_EQ(small.reads, 2);
}

}  // namespace
}  // namespace vexa::synth::testing

namespace vexa::synth::testing {
namespace {

// Builds devices straight from their factories with damaged extra data, bypassing the reader, then
// runs one tick and one render. Each of the 300 rounds starts again from the same valid kit blob,
// so damage does not pile up.
TEST(SampleSongs, DevicesBuiltFromArbitraryExtraDataStayInside) {
    // The reader rejects malformed extra data, but a device given any bytes directly must
    // still read only inside them (checked by the sanitizers) and produce finite output.
    LinearCongruential random;
    const auto gsm = platform::encodeGsm(testTone(640), 8000);
    const auto valid = kitExtra({{1, {gsm.waveFormat.begin(), gsm.waveFormat.end()}, gsm.data, 640}});
    SynthEnvironment env;
    const platform::SampleServices services = gsmServices();
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> extra = valid;
        // The new length runs from 0 to 39 bytes past the valid size. A shorter blob is cut
        // anywhere, even inside a length field; a longer one ends in zeros.
        extra.resize(random.next() % (valid.size() + 40));
        // Overwrites up to five bytes. The test for an empty blob also protects the modulo in the
        // body from dividing by zero.
        for (int flips = random.next() % 6; flips > 0 && !extra.empty(); --flips)
            extra[random.next() % extra.size()] = static_cast<std::uint8_t>(random.next());
        // The types take turns, 100 rounds each. The two granular types get the kit's bytes too,
        // which for them are laid out wrongly even before any damage.
        const int type = round % 3 == 0 ? 18 : (round % 3 == 1 ? 21 : 23);
        const int record = recordSize(type, 1);
        std::vector<std::uint8_t> columns(record, 0);
        // Places the note so that the tick really starts a voice: five bytes from the end for the
        // kit, the last byte for the granular types.
        columns[record - (type == 18 ? 5 : 1)] = 0x41;
        // Slot 1 is the one the valid blob fills, so rounds with little damage still play real
        // samples.
        if (type == 18) columns[1] = 1;
        DeviceInit init{env, type, 1, 1, record, columns, extra, services};
        auto device = type == 18 ? makeSampleKit(init)
                                 : (type == 21 ? makeGranularSampler(init) : makeBankGranularSampler(init));
        device->tick();
        std::vector<float> buffer(2 * 256);
        device->render(buffer.data(), 256, 1.0f);
        // The message names the round, so a failure can be traced to the type used: round 7, for
        // example, is type 21, because 7 % 3 is 1.
        ASSERT_TRUE(allFinite(buffer)) << "round " << round;
    }
}

}  // namespace
}  // namespace vexa::synth::testing
