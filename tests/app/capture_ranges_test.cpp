// vexa-capture on parts of the presentation: a capture that starts late, several renderers
// sharing one capture, and captures made in segments and joined afterwards all give the
// frames and the sound of one capture from the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/capture_checks.h"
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

std::size_t lineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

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

}  // namespace
}  // namespace vexa::test
