// The driver's sequence on a recording stand-in for the window, device, build and music.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/demo_driver.h"
#include "content/timeline.h"

namespace vexa::test {
namespace {

class RecordingSystem : public DemoSystem {
public:
    bool showSetup(StartupSettings& s) override {
        calls.push_back("setup");
        seen = s;
        s.width = width;
        s.height = height;
        return !cancel;
    }
    bool createDevice(const StartupSettings&) override { return calls.push_back("device"), !deviceFails; }
    void reportDeviceError() override { calls.push_back("error"); }
    void destroyDevice() override { calls.push_back("destroyDevice"); }
    void build(RenderSize size) override { calls.push_back("build"), built = size; }
    void startMusic() override { calls.push_back("startMusic"); }
    bool quitRequested() override { return frames >= quitAfterFrames; }
    std::uint32_t musicTime() override { return clock[frames < clock.size() ? frames : clock.size() - 1]; }
    void composeFrame(std::uint32_t t) override { composed.push_back(t); }
    void present() override { ++frames; }
    void releasePipelineStates() override { calls.push_back("releasePipelineStates"); }
    void stopMusic() override { calls.push_back("stopMusic"); }
    void releaseAll() override { calls.push_back("releaseAll"); }

    std::int32_t width = 1920, height = 1080;
    bool cancel = false, deviceFails = false;
    std::size_t quitAfterFrames = 1000;
    std::vector<std::uint32_t> clock = {0};
    StartupSettings seen;
    RenderSize built;
    std::size_t frames = 0;
    std::vector<std::uint32_t> composed;
    std::vector<std::string> calls;
};

const std::vector<std::string> normalRun = {"setup", "device", "build", "startMusic",
                                            "releasePipelineStates", "stopMusic", "releaseAll", "destroyDevice"};

TEST(DemoDriver, StartsFrom1920x1080FullscreenAndBuildsForTheRenderArea) {
    RecordingSystem system;
    system.width = 1366;
    system.height = 768;
    system.quitAfterFrames = 0;
    EXPECT_EQ(runDemo(system), 0);
    EXPECT_EQ(system.seen.width, 1920);
    EXPECT_EQ(system.seen.height, 1080);
    EXPECT_EQ(system.seen.windowStyle, WindowStyle::Fullscreen);
    EXPECT_EQ(system.built.width, 1365u);
    EXPECT_EQ(system.built.height, 768u);
}

TEST(DemoDriver, EscapeInTheFirstFrameShutsDownInOrderWithTheMusicStoppedBeforeTheRelease) {
    RecordingSystem system;
    system.quitAfterFrames = 1;
    EXPECT_EQ(runDemo(system), 0);
    EXPECT_EQ(system.composed, std::vector<std::uint32_t>{0});
    EXPECT_EQ(system.calls, normalRun);
}

TEST(DemoDriver, TheClockReachingTheEndStopsTheLoopBeforeThatFrameIsComposed) {
    RecordingSystem system;
    system.clock = {0, 70000, endTime - 1, endTime, endTime + 5};
    EXPECT_EQ(runDemo(system), 0);
    EXPECT_EQ(system.composed, (std::vector<std::uint32_t>{0, 70000, endTime - 1}));
    EXPECT_EQ(system.calls, normalRun);
}

TEST(DemoDriver, CancelCreatesNothing) {
    RecordingSystem system;
    system.cancel = true;
    EXPECT_EQ(runDemo(system), 1);
    EXPECT_EQ(system.calls, std::vector<std::string>{"setup"});
}

TEST(DemoDriver, AFailedDeviceIsReportedAndDestroyedWithoutABuildOrMusic) {
    RecordingSystem system;
    system.deviceFails = true;
    EXPECT_EQ(runDemo(system), 1);
    EXPECT_EQ(system.calls, (std::vector<std::string>{"setup", "device", "error", "destroyDevice"}));
}

}  // namespace
}  // namespace vexa::test
