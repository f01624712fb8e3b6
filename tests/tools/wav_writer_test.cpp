// WAV files past 4 GiB are RF64; shorter ones stay plain WAV.
#include <gtest/gtest.h>
#include <sndfile.h>

#include "tool_runner.h"
#include "tools/common/wav_writer.h"

namespace vexa::testing {
namespace {

using tools::WavFormat;
using tools::WavWriter;

TEST(WavWriter, DataPast4GiBNeedsRf64) {
    struct Case { std::int64_t frames; WavFormat format; bool rf64; };
    const Case cases[] = {
        {6165120, WavFormat::pcm16, false},      // the whole song
        {1073741000, WavFormat::pcm16, false},   // just under 4 GiB of 4-byte frames
        {1073741824, WavFormat::pcm16, true},    // 4 GiB
        {536870000, WavFormat::float32, false},
        {536870912, WavFormat::float32, true},
    };
    for (const Case& c : cases) EXPECT_EQ(WavWriter::needsRf64(c.frames, c.format), c.rf64) << c.frames;
}

TEST(WavWriter, AnRf64FileReadsBack) {
    TempDir dir;
    const std::string path = dir.file("big.wav");
    WavWriter wav(path, WavFormat::pcm16, 1073741824);
    const std::int16_t samples[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    wav.write(samples, 10);
    wav.commit();
    const auto bytes = readBytes(path);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RF64");
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.frames, 10);
    std::int16_t back[20] = {};
    EXPECT_EQ(sf_readf_short(f, back, 10), 10);
    EXPECT_EQ(back[9], 10);
    sf_close(f);
}

}  // namespace
}  // namespace vexa::testing
