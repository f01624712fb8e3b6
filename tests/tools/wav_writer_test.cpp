// WAV files past 4 GiB are RF64; shorter ones stay plain WAV.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <thread>

#include "tool_runner.h"
#include "tools/common/wav_writer.h"

namespace vexa::testing {
namespace {

using tools::WavFormat;
using tools::WavWriter;

TEST(WavWriter, DataPast4GiBNeedsRf64) {
    struct Case {
        std::int64_t frames;
        WavFormat format;
        bool rf64;
    };
    const Case cases[] = {
        {6165120, WavFormat::pcm16, false},     // the whole song
        {1073741000, WavFormat::pcm16, false},  // just under 4 GiB of 4-byte frames
        {1073741824, WavFormat::pcm16, true},   // 4 GiB
        {536870000, WavFormat::float32, false}, {536870912, WavFormat::float32, true},
    };
    for (const Case& c : cases) EXPECT_EQ(WavWriter::needsRf64(c.frames, c.format), c.rf64) << c.frames;
}

// An RF64 file reads back, and its bytes do not depend on when it was written (libsndfile
// puts a timestamped PEAK chunk into float RF64 files).
TEST(WavWriter, AnRf64FileReadsBackAndCarriesNoTimeOfWriting) {
    TempDir dir;
    const std::int16_t pcm[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const float floats[20] = {0.5f, -0.25f, 3.0f, 0, 0, 0, 0, 0, 0, 10};
    const auto writeBoth = [&](const std::string& tag) {
        WavWriter a(dir.file("s16" + tag), WavFormat::pcm16, 1073741824);
        a.write(pcm, 10);
        a.commit();
        WavWriter b(dir.file("f32" + tag), WavFormat::float32, 536870912);
        b.write(floats, 10);
        b.commit();
    };
    writeBoth("a");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    writeBoth("b");
    for (const std::string format : {"s16", "f32"}) {
        const auto bytes = readBytes(dir.file(format + "a"));
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RF64") << format;
        EXPECT_TRUE(bytes == readBytes(dir.file(format + "b"))) << format << ": the two files differ";
        SF_INFO info{};
        SNDFILE* f = sf_open(dir.file(format + "a").c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr) << format;
        EXPECT_EQ(info.frames, 10);
        float back[20] = {};
        sf_command(f, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
        EXPECT_EQ(sf_readf_float(f, back, 10), 10);
        EXPECT_EQ(back[format == "s16" ? 9 : 2], format == "s16" ? 10.0f : 3.0f) << format;
        sf_close(f);
    }
}

}  // namespace
}  // namespace vexa::testing
