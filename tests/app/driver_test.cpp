// The driver's sequence on a recording stand-in for the window, device, build and music.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/demo_driver.h"
#include "content/timeline.h"
#include "tests/audio/stepped_player.h"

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
    Control nextControl() override {
        if (controlsAt != frames || controls.empty()) return Control::None;
        const Control c = controls.front();
        controls.erase(controls.begin());
        return c;
    }
    void seekMusic(std::uint32_t ms) override { calls.push_back("seek " + std::to_string(ms)); }
    void seekMusicBy(std::int32_t ms, std::uint32_t limit) override {
        calls.push_back("seekBy " + std::to_string(ms) + " " + std::to_string(limit));
    }
    void pauseMusic(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
    void loopMusic(std::uint32_t start, std::uint32_t end) override {
        calls.push_back("loop " + std::to_string(start) + " " + std::to_string(end));
    }
    void toggleStats() override { calls.push_back("stats"); }
    void waitForInput(std::uint32_t) override { ++frames, ++waits; }  // a tick without a frame
    bool repaintNeeded() override { return frames == repaintAt; }

    std::int32_t width = 1920, height = 1080;
    bool cancel = false, deviceFails = false;
    std::size_t quitAfterFrames = 1000;
    std::vector<std::uint32_t> clock = {0};
    StartupSettings seen;
    RenderSize built;
    std::size_t frames = 0;
    std::vector<std::uint32_t> composed;
    std::vector<std::string> calls;
    std::size_t waits = 0;
    std::size_t repaintAt = SIZE_MAX;  // the tick at which the window asks to be drawn again
    std::size_t controlsAt = 0;        // the frame whose controls these are
    std::vector<Control> controls;
};

const std::vector<std::string> normalRun = {
    "setup", "device", "build", "startMusic", "releasePipelineStates", "stopMusic", "releaseAll", "destroyDevice"};

TEST(DemoDriver, StartsFrom1920x1080FullscreenAndBuildsForTheRenderArea) {
    RecordingSystem system;
    system.width = 1366;
    system.height = 768;
    // Quit is already requested at the first check, yet the build must still have happened for
    // built to be set.
    system.quitAfterFrames = 0;
    EXPECT_EQ(runDemo(system), 0);
    EXPECT_EQ(system.seen.width, 1920);
    EXPECT_EQ(system.seen.height, 1080);
    EXPECT_EQ(system.seen.windowStyle, WindowStyle::Fullscreen);
    // 768 * 16 / 9 is 1365.33, so the 16:9 area that fits a 1366x768 window is 1365 wide at full
    // height.
    EXPECT_EQ(system.built.width, 1365u);
    EXPECT_EQ(system.built.height, 768u);
}

TEST(DemoDriver, EscapeInTheFirstFrameShutsDownInOrderWithTheMusicStoppedBeforeTheRelease) {
    RecordingSystem system;
    // quitRequested stays false until the first present, so exactly one frame, at time 0, is
    // composed.
    system.quitAfterFrames = 1;
    EXPECT_EQ(runDemo(system), 0);
    EXPECT_EQ(system.composed, std::vector<std::uint32_t>{0});
    EXPECT_EQ(system.calls, normalRun);
}

TEST(DemoDriver, TheClockReachingTheEndStopsTheLoopBeforeThatFrameIsComposed) {
    RecordingSystem system;
    // One reading per frame: the fourth equals endTime and must end the loop, so neither it nor
    // the fifth is composed.
    system.clock = {0, 70000, endTime - 1, endTime, endTime + 5};
    EXPECT_EQ(runDemo(system), 0);
    EXPECT_EQ(system.composed, (std::vector<std::uint32_t>{0, 70000, endTime - 1}));
    EXPECT_EQ(system.calls, normalRun);
}

TEST(DemoDriver, CancelCreatesNothing) {
    RecordingSystem system;
    system.cancel = true;
    EXPECT_EQ(runDemo(system), 1);
    // No destroyDevice is expected here, since no device was ever attempted.
    EXPECT_EQ(system.calls, std::vector<std::string>{"setup"});
}

TEST(DemoDriver, AFailedDeviceIsReportedAndDestroyedWithoutABuildOrMusic) {
    RecordingSystem system;
    system.deviceFails = true;
    EXPECT_EQ(runDemo(system), 1);
    // destroyDevice is expected although createDevice returned false, and the error is reported
    // before it.
    EXPECT_EQ(system.calls, (std::vector<std::string>{"setup", "device", "error", "destroyDevice"}));
}

TEST(DemoDriver, ControlsActOnTheMusicAtTheClockOfTheFrame) {
    const std::string last = std::to_string(endTime - 1);
    struct Case {
        std::uint32_t t;
        std::vector<Control> controls;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {1000, {Control::Pause, Control::Pause}, {"pause", "resume"}},
        {1000, {Control::Back, Control::Forward}, {"seekBy -5000 " + last, "seekBy 5000 " + last}},
        {1000, {Control::StepBack, Control::StepForward}, {"seekBy -1000 " + last, "seekBy 1000 " + last}},
        {90000, {Control::Restart, Control::Stats}, {"seek 0", "stats"}},
        // The entry showing: the scene, or the title card laid over it; again ends the loop.
        {10000, {Control::Loop, Control::Loop}, {"loop 0 18640", "loop 0 0"}},
        {25000, {Control::Loop}, {"loop 23300 32621"}},
        {135000, {Control::Loop}, {"loop 132815 " + std::to_string(endTime)}},
        // Frame steps act while paused only, and steps given before the clock shows the
        // first go on from where it went (frame 30 starts at 1000, 31 at 1033, 32 at 1066).
        {1000, {Control::FrameForward, Control::FrameBack}, {}},
        {1000, {Control::Pause, Control::FrameForward, Control::FrameForward}, {"pause", "seek 1033", "seek 1066"}},
        {1000, {Control::Pause, Control::FrameBack, Control::FrameBack}, {"pause", "seek 966", "seek 933"}},
        {1010, {Control::Pause, Control::FrameBack, Control::FrameForward}, {"pause", "seek 1000", "seek 1033"}},
    };
    for (const Case& c : cases) {
        RecordingSystem system;
        system.quitAfterFrames = 2;
        system.clock = {c.t};
        system.controlsAt = 1;
        system.controls = c.controls;
        EXPECT_EQ(runDemo(system), 0);
        std::vector<std::string> expected = {"setup", "device", "build", "startMusic"};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        expected.insert(expected.end(), {"releasePipelineStates", "stopMusic", "releaseAll", "destroyDevice"});
        EXPECT_EQ(system.calls, expected) << c.t;
    }
}

TEST(DemoDriver, APausedStillIsComposedOnceAndAgainOnlyWhenTheWindowAsks) {
    RecordingSystem system;
    system.clock = {5000};  // the music stands still once paused
    system.controls = {Control::Pause};
    system.repaintAt = 4;
    system.quitAfterFrames = 10;
    ASSERT_EQ(runDemo(system), 0);
    EXPECT_EQ(system.composed, (std::vector<std::uint32_t>{5000, 5000}));
    EXPECT_EQ(system.waits, 8u);
}

// The driver on the real music output, stepped as its threads would run: each frame the
// device plays 1024 frames (23 ms).
class SteppedMusicSystem : public RecordingSystem {
public:
    audio::testing::Player player;
    // Need not be sorted; entries for the same frame are handed out one per call, in list order.
    std::vector<std::pair<std::size_t, Control>> script;  // (frame, control)

    void startMusic() override { player.start(audio::testing::playingSong()); }
    std::uint32_t musicTime() override { return player.output.musicTime(); }
    // What the window shows at each tick of 1024 frames: a presented frame, or while the
    // driver waits for the user, the picture presented last.
    std::vector<std::uint32_t> shown;
    std::size_t waits = 0;

    void present() override {
        ++frames;
        player.play(1024);
        shown.push_back(composed.back());
    }
    void waitForInput(std::uint32_t) override {
        ++frames;
        ++waits;
        player.play(1024);
        shown.push_back(shown.back());
    }
    Control nextControl() override {
        for (auto it = script.begin(); it != script.end(); ++it) {
            if (it->first != frames) continue;
            const Control c = it->second;
            script.erase(it);
            return c;
        }
        return Control::None;
    }
    void seekMusicBy(std::int32_t ms, std::uint32_t limit) override { player.output.seekBy(ms, limit); }
    void pauseMusic(bool paused) override { player.output.setPaused(paused); }
};

TEST(DemoDriver, PauseAndSeekMoveThePicturesWithTheMusic) {
    SteppedMusicSystem system;
    const std::size_t music = platform::kStreamFrames / 1024 + 1;  // the first frame with music
    system.script = {{music + 43, Control::Pause}, {music + 86, Control::Pause}, {music + 129, Control::Forward}};
    system.quitAfterFrames = music + 172;
    ASSERT_EQ(runDemo(system), 0);
    const auto& t = system.shown;
    ASSERT_EQ(t.size(), system.quitAfterFrames);
    // Paused about a second in: the pictures stand still until the second Space, and the
    // still is composed once: the driver waits for the user instead of drawing it again.
    EXPECT_NEAR(t[music + 50], 1000, 80);
    EXPECT_EQ(t[music + 50], t[music + 86]);
    EXPECT_GE(system.waits, 30u);
    EXPECT_EQ(system.composed.size() + system.waits, system.quitAfterFrames);
    EXPECT_GT(t[music + 90], t[music + 86]);
    // Forward: five seconds on, from where the music was when the seek was heard.
    EXPECT_NEAR(t[music + 140] - t[music + 128], 5000 + 11 * 23, 60);
    // What the device played after the seek is the song from that point on.
    const auto offline = audio::testing::offlineRender(audio::testing::playingSong(),
                                                       40 * 5512 + platform::kStreamFrames);
    const std::int64_t seekHeard = static_cast<std::int64_t>(music + 129) * 1024 + audio::kControlLeadFrames;
    const std::int64_t songFrame = static_cast<std::int64_t>(t[music + 160]) * 441 / 10;
    bool found = false;
    for (std::int64_t s = songFrame - 3000; s < songFrame + 3000 && !found; ++s)
        found = system.player.heardSong(seekHeard, offline, s, 20000);
    EXPECT_TRUE(found) << "the frames after the seek are not a stretch of the offline render";
}

}  // namespace
TEST(FrameSteps, FramesAreACaptureAt30FpsAndStepsStopAtTheEnds) {
    EXPECT_EQ(frameTime(1), 33u);
    EXPECT_EQ(frameTime(3), 100u);
    struct Case {
        std::uint32_t t, frame, back, forward;
    };
    const Case cases[] = {{0, 0, 0, 33},
                          {32, 0, 0, 33},
                          {33, 1, 0, 66},
                          {34, 1, 33, 66},
                          {endTime - 1, 4194, frameTime(4194), endTime - 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(frameAt(c.t), c.frame) << c.t;
        EXPECT_EQ(frameStep(c.t, false, endTime), c.back) << c.t;
        EXPECT_EQ(frameStep(c.t, true, endTime), c.forward) << c.t;
    }
}

}  // namespace vexa::test
