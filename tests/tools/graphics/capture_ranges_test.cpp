// vexa-capture on parts of the presentation: a capture that starts late, several renderers
// sharing one capture, and captures made in segments and joined afterwards all give the
// frames and the sound of one capture from the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/graphics/capture_checks.h"
#include "tests/tools/tool_runner.h"

namespace vexa::test {
namespace {

using testing::readBytes;
using testing::runCommand;
using testing::runTool;
using testing::TempDir;

// One line per decoded frame (of the stream picked by `map`): its time stamp, size and MD5.
std::string decodedFrames(const std::string& video, const char* map) {
    const auto r = runCommand("ffmpeg -v error -i " + video + " -map " + map + " -f framemd5 - | grep -v '^#'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// At 30 fps the still at each of these times is frame ceil(t x 30 / 1000). 20510 and 65240 lie
// in scenes whose geometry drawn before the light reads the light values of the frame
// before; 9320 is a control where it does not matter.
TEST(CaptureRanges, AStillEqualsTheSameFrameOfALongerRun) {
    for (const int t : {20510, 65240, 9320}) {
        TempDir dir;
        const std::string frame = "frame_" + std::string(6 - std::to_string((t * 30 + 999) / 1000).size(), '0') +
                                  std::to_string((t * 30 + 999) / 1000) + ".png";
        const std::string still = " --size 160x90 --from " + std::to_string(t) + " --to " + std::to_string(t + 34);
        const auto a = runTool("vexa-capture", "--frames-dir " + dir.file("still") + still);
        if (!captureWorks(a)) GTEST_SKIP() << a.output;
        ASSERT_EQ(a.exitCode, 0) << a.output;
        const auto b = runTool("vexa-capture", "--frames-dir " + dir.file("run") + " --size 160x90 --from " +
                                                   std::to_string(t - 100) + " --to " + std::to_string(t + 34));
        ASSERT_EQ(b.exitCode, 0) << b.output;
        ASSERT_TRUE(std::filesystem::exists(dir.file("still/" + frame))) << t;
        EXPECT_EQ(readBytes(dir.file("still/" + frame)), readBytes(dir.file("run/" + frame))) << "still at " << t;
    }
}

// 6 s at 5 fps are three chunks of 10 frames: with two renderers the second renderer's
// chunk starts mid-run and the first renderer's second chunk follows a gap. The video of
// --jobs 1, of --jobs 2 and of two segments joined decode to the same frames with the same
// sound.
class CaptureInParts : public ::testing::Test {
protected:
    static constexpr const char* range = " --size 160x90 --fps 5 --from 20000 --to 26000";
    void SetUp() override {
        if (!haveProgram("ffmpeg") || !haveProgram("ffprobe")) GTEST_SKIP() << "no ffmpeg";
        const auto r = runTool("vexa-capture", "-o " + dir.file("one.mp4") + range + " --jobs 1");
        if (!captureWorks(r)) GTEST_SKIP() << r.output;
        ASSERT_EQ(r.exitCode, 0) << r.output;
        frames = decodedFrames(dir.file("one.mp4"), "0:v");
        sound = decodedFrames(dir.file("one.mp4"), "0:a");
        ASSERT_EQ(lineCount(frames), 30u) << frames;
    }
    void expectSameAsOneRenderer(const std::string& video) {
        EXPECT_EQ(decodedFrames(video, "0:v"), frames);
        EXPECT_EQ(decodedFrames(video, "0:a"), sound);
    }
    TempDir dir;
    std::string frames, sound;
};

TEST_F(CaptureInParts, SeveralRenderersGiveTheFramesOfOne) {
    const auto r = runTool("vexa-capture", "-o " + dir.file("two.mp4") + range + " --jobs 2");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("2 renderer(s)"), std::string::npos) << r.output;
    // In a log, progress comes as lines with the frame, the rate and the time still needed.
    EXPECT_NE(r.output.find("frame 1/30"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" fps, ETA "), std::string::npos) << r.output;
    expectSameAsOneRenderer(dir.file("two.mp4"));
    EXPECT_EQ(dir.entries().size(), 2u);  // no scratch files left
}

TEST_F(CaptureInParts, SegmentsJoinedGiveTheFramesOfOneRun) {
    for (const char* k : {"1/2", "2/2"}) {
        const auto r = runTool("vexa-capture",
                               "-o " + dir.file(std::string("part") + k[0] + ".mkv") + range + " --segment " + k);
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    // A segment is video only: the join adds the soundtrack.
    EXPECT_EQ(
        runCommand("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 " + dir.file("part1.mkv")).output,
        "video\n");
    const std::string parts = " --join " + dir.file("part1.mkv") + " " + dir.file("part2.mkv");
    const auto r = runTool("vexa-capture", "-o " + dir.file("joined.mp4") + range + parts);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    expectSameAsOneRenderer(dir.file("joined.mp4"));

    // Parts that do not make up the range, in number of frames, are refused.
    const auto wrong = runTool("vexa-capture",
                               "-o " + dir.file("wrong.mp4") + " --fps 5 --from 20000 --to 27000" + parts);
    EXPECT_EQ(wrong.exitCode, 2) << wrong.output;
    EXPECT_NE(wrong.output.find("the parts hold 30 frames"), std::string::npos) << wrong.output;
    EXPECT_FALSE(std::filesystem::exists(dir.file("wrong.mp4")));
}

TEST(CaptureRanges, BadPartsAndSegmentsGetOneLineAndExitCode2) {
    TempDir dir;
    const std::string out = " -o " + dir.file("out.mp4");
    for (const std::string& args :
         {out + " --segment 0/2", out + " --segment 3/2", out + " --segment 2", out + " --segment 1/2/3",
          out + " --jobs 0", out + " --join " + dir.file("none.mkv"),
          "--frames-dir " + dir.file("d") + " --join " + dir.file("out.mp4"),
          out + " --segment 2/2 --to 1000"}) {  // one chunk, two segments
        const auto r = runTool("vexa-capture", args);
        EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.output;
        EXPECT_EQ(r.output.rfind("vexa-capture: ", 0), 0u) << r.output;
        EXPECT_EQ(dir.entries(), std::vector<std::string>{}) << args;
    }
}

}  // namespace
}  // namespace vexa::test
