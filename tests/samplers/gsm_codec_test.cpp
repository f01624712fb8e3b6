// The libgsm codec in its WAV #49 packing, the header check, and gsm-encode's file output.
#include <sndfile.h>

#include "tests/samplers/sampler_fixture.h"

namespace vexa::synth::testing {
namespace {

using platform::encodeGsm;
using platform::GsmDecoder;
using platform::GsmEncoded;

// Decodes through a fresh decoder into a zeroed buffer, then shrinks the buffer to what the
// decoder reported. The count comes back in bytes, so 1280 bytes leave 640 samples. The length of
// the result therefore shows how much was decoded, and a refused header or empty data gives an
// empty vector.
std::vector<std::int16_t> decodeAll(const GsmEncoded& e, std::size_t outSamples) {
    std::vector<std::int16_t> out(outSamples, 0);
    const std::size_t bytes = GsmDecoder().decodeGsm(e.waveFormat, e.data, out);
    out.resize(bytes / 2);
    return out;
}

// Writes 16-bit PCM through libsndfile. It must return void because ASSERT_NE expands to a plain
// return; a failed open ends this helper but not the test that called it.
void writeWav(const std::filesystem::path& path, const std::vector<std::int16_t>& interleaved, int channels, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    // The writef functions count frames, not values: 800 interleaved values on 2 channels are 400
    // frames.
    sf_writef_short(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
    sf_close(f);
}

TEST(GsmCodec, Wav49BlocksDecodeToWhatNativeLibgsmDecodes) {
    const auto pcm = testTone(1000);
    const GsmEncoded e = encodeGsm(pcm, 8000);
    // The input is padded up to whole blocks of 320 samples: 1000 / 320 is 3.125, so 4 blocks of
    // 65 bytes, which decode to 4 * 320 = 1280 samples. The unpadded length survives separately in
    // inputSamples.
    ASSERT_EQ(e.data.size(), 4u * 65);
    EXPECT_EQ(e.decodedSamples, 1280u);
    EXPECT_EQ(e.inputSamples, 1000u);
    const platform::WaveFormat f = platform::parseWaveFormat(e.waveFormat);
    EXPECT_EQ(f.formatTag, 49);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.sampleRate, 8000u);
    // Follows from the block shape: 8000 / 320 = 25 blocks a second, times 65 bytes.
    EXPECT_EQ(f.averageBytesPerSecond, 1625u);
    EXPECT_EQ(f.blockAlign, 65);
    EXPECT_EQ(f.bitsPerSample, 0);
    // The two extra bytes are the samplesPerBlock field itself, at offset 18, which makes the
    // whole header 20 bytes long.
    EXPECT_EQ(f.extraBytes, 2);
    EXPECT_EQ(f.samplesPerBlock, 320);

    const auto decoded = decodeAll(e, e.decodedSamples);
    // Vector equality compares the length as well as the samples, so the padded tail of the last
    // block has to match too.
    EXPECT_EQ(decoded, nativeLibgsmRoundTrip(pcm));
    // The codec keeps the tone: it is not a buffer of zeros.
    double energy = 0;
    for (std::int16_t v : decoded) energy += std::abs(v);
    EXPECT_GT(energy / decoded.size(), 1000.0);
}

// Takes a valid header, changes one field per case and checks whether the decoder still accepts
// it. Fields that fix the meaning of the data must match exactly; the informational ones may hold
// other values without changing the amount decoded.
TEST(GsmCodec, HeadersThatAreNotMonoGsmInWavePackingDecodeNothing) {
    const GsmEncoded good = encodeGsm(testTone(640), 44100);
    struct Case {
        const char* name;
        int offset;
        int value;  // 16-bit field value at offset
        bool decodes;
    };
    const Case cases[] = {
        {"format tag 1 (PCM)", 0, 1, false},
        {"two channels", 2, 2, false},
        {"sample rate 0", 4, 0, false},
        {"block align 64", 12, 64, false},
        {"320 samples per block required", 18, 160, false},
        {"bytes per second is informational", 8, 0, true},
        {"bits per sample is informational", 14, 16, true},
        {"extra size is informational", 16, 0, true},
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps one patch from leaking into the next.
        GsmEncoded e = good;
        // Header fields are little-endian, low byte first: 160 is stored as 0xA0, 0x00.
        e.waveFormat[c.offset] = static_cast<std::uint8_t>(c.value);
        e.waveFormat[c.offset + 1] = static_cast<std::uint8_t>(c.value >> 8);
        // The sample rate is four bytes wide while a case patches two, so the upper half is
        // cleared as well. Otherwise a rate of 65536 or more would stay nonzero.
        if (c.offset == 4) e.waveFormat[6] = e.waveFormat[7] = 0;
        std::vector<std::int16_t> out(640, 0);
        const std::size_t bytes = GsmDecoder().decodeGsm(e.waveFormat, e.data, out);
        // An accepted header decodes both blocks: 2 * 320 samples of 2 bytes are 1280 bytes.
        EXPECT_EQ(bytes, c.decodes ? 1280u : 0u) << c.name;
        if (!c.decodes) {
            // A refusal must also leave the caller's zeroed buffer without any sound in it, not
            // just return 0.
            EXPECT_EQ(out, std::vector<std::int16_t>(640, 0)) << c.name;
        }
    }
    std::vector<std::int16_t> out(640, 0);
    // 19 bytes end in the middle of the samplesPerBlock field, one byte short of a full header.
    EXPECT_EQ(GsmDecoder().decodeGsm(std::span(good.waveFormat).first(19), good.data, out), 0u) << "short header";
}

TEST(GsmCodec, PartialBlocksAndShortBuffers) {
    // 960 samples fill exactly 3 blocks, 195 bytes, so no padding blurs the lengths compared
    // below.
    const GsmEncoded e = encodeGsm(testTone(960), 22050);
    const auto full = decodeAll(e, 960);
    ASSERT_EQ(full.size(), 960u);
    // A trailing partial block is ignored.
    GsmEncoded partial = e;
    // 170 bytes are two whole blocks and 40 bytes of the third, so 640 samples are expected.
    partial.data.resize(2 * 65 + 40);
    EXPECT_EQ(decodeAll(partial, 960), std::vector<std::int16_t>(full.begin(), full.begin() + 640));
    // A buffer shorter than the data is filled to its end, the last block cut.
    const auto cut = decodeAll(e, 700);
    // 700 samples are two whole blocks and the first 60 samples of the third: the output limit
    // need not fall on a block boundary.
    EXPECT_EQ(cut, std::vector<std::int16_t>(full.begin(), full.begin() + 700));
    EXPECT_TRUE(decodeAll(e, 0).empty());
    GsmEncoded empty = e;
    empty.data.clear();
    EXPECT_TRUE(decodeAll(empty, 960).empty());
}

// Encodes a WAV to a file, reads it back and compares the result with encoding the same samples in
// memory, so neither the WAV reader nor the file format may alter anything.
TEST(GsmEncodeWav, WritesTheHeaderAndDataAndReadsBack) {
    const auto wav = tempPath("mono.wav");
    const auto out = tempPath("mono.gsm");
    const auto pcm = testTone(700);
    writeWav(wav, pcm, 1, 22050);
    std::string error;
    GsmEncoded info;
    ASSERT_TRUE(platform::gsmEncodeWav(wav, out, &error, &info)) << error;
    EXPECT_EQ(info.sampleRate, 22050u);
    EXPECT_EQ(info.inputSamples, 700u);
    EXPECT_EQ(info.decodedSamples, 960u);
    // 700 samples need 3 blocks, so the file is the 20-byte header followed by 195 bytes of data,
    // 215 in total, with nothing else stored.
    EXPECT_EQ(std::filesystem::file_size(out), 20u + 3 * 65);
    // After success no file with the .partial suffix may remain beside the output.
    EXPECT_FALSE(std::filesystem::exists(out.string() + ".partial"));

    GsmEncoded back;
    ASSERT_TRUE(platform::readGsmFile(out, back, &error)) << error;
    const GsmEncoded direct = encodeGsm(pcm, 22050);
    EXPECT_EQ(back.waveFormat, direct.waveFormat);
    EXPECT_EQ(back.data, direct.data);
    // The file has no field for this count. It follows from the data size: 195 / 65 = 3 blocks,
    // times 320.
    EXPECT_EQ(back.decodedSamples, 960u);
    std::filesystem::remove(wav);
    std::filesystem::remove(out);
}

TEST(GsmEncodeWav, StereoIsMixedToMonoByAveraging) {
    const auto wav = tempPath("stereo.wav");
    const auto out = tempPath("stereo.gsm");
    const auto left = testTone(400, 0.01);
    const auto right = testTone(400, 0.021);
    std::vector<std::int16_t> interleaved;
    std::vector<std::int16_t> mixed;
    for (int i = 0; i < 400; ++i) {
        interleaved.push_back(left[i]);
        interleaved.push_back(right[i]);
        // The sum is taken as int, so two loud samples cannot overflow 16 bits. Dividing by 2.0
        // keeps the half, and lround rounds it away from zero: 3 and 4 give 4, -3 and -4 give -4.
        // Integer division would give 3 and -3, and the exact comparison below would fail.
        mixed.push_back(static_cast<std::int16_t>(std::lround((left[i] + right[i]) / 2.0)));
    }
    writeWav(wav, interleaved, 2, 11025);
    std::vector<std::int16_t> read;
    std::uint32_t rate = 0;
    std::string error;
    ASSERT_TRUE(platform::readWavMono(wav, read, rate, &error)) << error;
    EXPECT_EQ(read, mixed);
    EXPECT_EQ(rate, 11025u);
    ASSERT_TRUE(platform::gsmEncodeWav(wav, out, &error)) << error;
    GsmEncoded back;
    ASSERT_TRUE(platform::readGsmFile(out, back, &error));
    // Encoding is deterministic here, so equal bytes show that the encoder was fed the same mix
    // that readWavMono returned.
    EXPECT_EQ(back.data, encodeGsm(mixed, 11025).data);
    std::filesystem::remove(wav);
    std::filesystem::remove(out);
}

// Walks through the failures in turn: no input file, input that is not a WAV, a WAV without
// samples, and an output that cannot be created. The error text is cleared before the later
// encodes, so a message left by an earlier one cannot satisfy the check.
TEST(GsmEncodeWav, BadInputGivesAnErrorAndNoOutput) {
    const auto out = tempPath("never.gsm");
    std::string error;
    EXPECT_FALSE(platform::gsmEncodeWav(tempPath("missing.wav"), out, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(out));

    const auto notWav = tempPath("garbage.wav");
    writeBytes(notWav, {1, 2, 3, 4, 5});
    error.clear();
    EXPECT_FALSE(platform::gsmEncodeWav(notWav, out, &error));
    EXPECT_FALSE(error.empty());

    const auto empty = tempPath("empty.wav");
    // Zero frames still produce a well-formed WAV header, so this reaches the check on the sample
    // count and not the one for an unreadable file.
    writeWav(empty, {}, 1, 8000);
    error.clear();
    EXPECT_FALSE(platform::gsmEncodeWav(empty, out, &error));
    EXPECT_NE(error.find("no samples"), std::string::npos) << error;

    const auto wav = tempPath("ok.wav");
    writeWav(wav, testTone(100), 1, 8000);
    error.clear();
    // The input is good this time, so the failure has to come from the missing output directory.
    EXPECT_FALSE(platform::gsmEncodeWav(wav, "/nonexistent-dir/x.gsm", &error));
    EXPECT_FALSE(error.empty());

    GsmEncoded e;
    // Five bytes are fewer than the 20-byte header, so the reader must refuse them.
    EXPECT_FALSE(platform::readGsmFile(notWav, e, &error));
    for (const auto& p : {notWav, empty, wav}) std::filesystem::remove(p);
}

// A .gsm file holds at most the longest sample: one byte more is refused, naming the limit
// (a regular file by its size, unread).
TEST(ReadGsmFile, AFileOverTheLongestSampleIsRefused) {
    // The division comes first so that whole blocks are counted. With a maximum of 16777216
    // samples that is 52428 blocks, 3407820 bytes of data and a limit of 3407840 with the header.
    const std::size_t limit = platform::kWaveFormatBytes + platform::kMaxDecodedSamples / 320 * 65;
    const auto path = tempPath("long.gsm");
    const auto header = encodeGsm(testTone(320), 8000).waveFormat;
    struct Case {
        std::size_t bytes;
        bool read;
    };
    // The shift is done in size_t because 3 << 30 does not fit a 32-bit int.
    for (const Case c : {Case{limit, true}, Case{limit + 1, false}, Case{std::size_t{3} << 30, false}}) {
        writeBytes(path, {header.begin(), header.end()});
        // Growing the file fills it with zeros behind the valid header. The contents do not
        // matter, since the checks look at sizes and counts.
        std::filesystem::resize_file(path, c.bytes);  // sparse
        GsmEncoded e;
        std::string error;
        EXPECT_EQ(platform::readGsmFile(path, e, &error), c.read) << c.bytes;
        if (c.read)
            EXPECT_EQ(e.decodedSamples, platform::kMaxDecodedSamples / 320 * 320);
        else
            EXPECT_NE(error.find("larger than " + std::to_string(limit) + " bytes, the limit for a GSM file"),
                      std::string::npos)
                << error;
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace vexa::synth::testing
