#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "audio/audio_output.h"
#include "audio/sample_conversion.h"
#include "synth/song_builder.h"

namespace vexa::audio {
namespace {

// A stream buffer whose play cursor the test moves by hand.
class FakeBuffer : public StreamBuffer {
public:
    explicit FakeBuffer(std::vector<std::uint8_t>& memory) : memory_(memory) { memory_.assign(kStreamBytes, 0xAA); }
    bool play() override { return playable; }
    std::uint32_t playCursor() override { return cursor; }
    bool lock(std::uint32_t offset, std::uint32_t bytes, LockedRegion& r) override {
        if (failLocks) return false;
        ++locks;
        r.first = memory_.data() + offset;
        r.firstBytes = std::min(bytes, kStreamBytes - offset);
        if (bytes > r.firstBytes) {
            r.second = memory_.data();
            r.secondBytes = bytes - r.firstBytes;
        }
        return true;
    }
    void unlock(const LockedRegion&) override {}
    void stop() override { stopped = true; }

    std::uint32_t cursor = 0;
    bool playable = true;
    bool failLocks = false;
    bool stopped = false;
    int locks = 0;

private:
    std::vector<std::uint8_t>& memory_;
};

class FakeTime : public TimeSource {
public:
    std::int64_t counter() override { return now; }
    std::int64_t frequency() override { return 1000; }
    std::int64_t now = 0;
};

std::vector<std::uint8_t> silentSong() {
    synth::SongBuilder b;
    b.tempo(103, 4).length(960).control({{0xFF, 4, 103}});
    return b.build();
}

TEST(SampleConversion, MasterVolumeAndClamping) {
    struct Case { float x; std::uint8_t volume; std::int16_t expected; };
    const Case cases[] = {{1.0f, 254, 32258}, {-1.0f, 254, -32258}, {1.1f, 254, 32767}, {-1.1f, 254, -32768},
                          {0.5f, 0, 0},       {0.001f, 254, 32},     {NAN, 254, 0}};
    for (const Case& c : cases) EXPECT_EQ(toPcm16(c.x, c.volume), c.expected) << c.x;
}

struct Output {
    std::vector<std::uint8_t> memory;
    FakeBuffer* buffer;
    FakeTime time;
    AudioOutput output;
    Output() : buffer(new FakeBuffer(memory)), output(std::unique_ptr<StreamBuffer>(buffer), time) {}
};

TEST(AudioOutput, FreeFramesCountsPlayedFramesUpToHalfTheBuffer) {
    Output o;
    struct Case { std::uint32_t cursorFrames; int writePosition; int expected; };
    const Case cases[] = {{100, 0, 100}, {0, 100, 0}, {44100, 0, 44100}, {44101, 0, 0}, {50, 88000, 250}};
    for (const Case& c : cases) {
        o.buffer->cursor = c.cursorFrames * kBytesPerFrame;
        EXPECT_EQ(o.output.freeFrames(c.writePosition), c.expected) << c.cursorFrames << " " << c.writePosition;
    }
}

TEST(AudioOutput, StartFillsSilenceAndBlocksEndAtRowEnds) {
    Output o;
    o.buffer->playable = false;  // the thread ends at once; the test steps the passes itself
    ASSERT_TRUE(o.output.startMusic(silentSong()));
    o.output.stopMusic();
    for (std::uint8_t b : o.memory) ASSERT_EQ(b, 0);
    // First pass: nothing free, the first row starts. Then 10000 frames free: the row of
    // 6422 frames is written first, the rest in the next pass.
    o.output.renderPass();
    EXPECT_EQ(o.output.framesWritten(), -kStreamFrames);
    o.buffer->cursor = 10000 * kBytesPerFrame;
    o.output.renderPass();
    EXPECT_EQ(o.output.framesWritten(), -kStreamFrames + 6422);
    o.output.renderPass();
    EXPECT_EQ(o.output.framesWritten(), -kStreamFrames + 10000);
}

TEST(AudioOutput, AFailedLockSkipsTheBlock) {
    Output o;
    o.buffer->playable = false;
    ASSERT_TRUE(o.output.startMusic(silentSong()));
    o.output.stopMusic();
    o.buffer->failLocks = true;
    o.output.renderPass();
    o.buffer->cursor = 100 * kBytesPerFrame;
    o.output.renderPass();
    EXPECT_EQ(o.output.framesWritten(), -kStreamFrames + 100);
}

TEST(PlaybackClock, ZeroDuringTheBufferDelayThenSmoothAndPulledBack) {
    FakeTime time;
    PlaybackClock clock(time);
    clock.start();
    EXPECT_EQ(clock.musicTime(-88200 + 40000), 0u);  // still in the first two seconds
    time.now = 3000;                                 // 3 s later; audio says 1000 ms
    EXPECT_EQ(clock.musicTime(44100), 1000u);
    time.now = 3100;
    EXPECT_EQ(clock.musicTime(44100 + 4410), 1100u);
    // Drift of 501 ms: this call returns the clock's value, the next is back in step.
    time.now = 3200;
    EXPECT_EQ(clock.musicTime(static_cast<std::int64_t>((1200 - 501) * 44.1f) + 1), 1200u);
    time.now = 3201;
    EXPECT_NEAR(clock.musicTime(static_cast<std::int64_t>(700 * 44.1f)), 700u, 2);
}

TEST(AudioOutput, MalformedSongStartsNothingAndStopIsSafe) {
    Output o;
    std::vector<std::uint8_t> bad = {1, 2, 3};
    EXPECT_FALSE(o.output.startMusic(bad));
    EXPECT_EQ(o.output.musicTime(), 0u);
    o.output.stopMusic();
}

TEST(AudioOutput, WithoutADeviceTheClockRunsOnTime) {
    FakeTime time;
    AudioOutput output(nullptr, time);
    ASSERT_TRUE(output.startMusic(silentSong()));
    time.now = 1500;
    EXPECT_EQ(output.musicTime(), 1500u);
    output.stopMusic();
}

TEST(AudioOutput, ARefusedPlayLeavesTheClockOnTime) {
    Output o;
    o.buffer->playable = false;
    ASSERT_TRUE(o.output.startMusic(silentSong()));
    o.time.now = 2500;
    std::uint32_t ms = 0;
    for (int i = 0; i < 200 && ms == 0; ++i) {  // the render thread gives up at once
        ms = o.output.musicTime();
        if (ms == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ms, 2500u);
    o.output.stopMusic();  // returns although the thread has already ended
}

TEST(AudioOutput, TheRenderThreadStopsTheBuffer) {
    Output o;
    ASSERT_TRUE(o.output.startMusic(silentSong()));
    o.output.stopMusic();
    EXPECT_TRUE(o.buffer->stopped);
}

}  // namespace
}  // namespace vexa::audio
