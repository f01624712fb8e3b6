#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "audio/audio_output.h"
#include "audio/sample_conversion.h"
#include "synth/song_builder.h"
#include "tests/audio/stepped_player.h"

namespace vexa::audio {
namespace {

using namespace testing;

std::vector<std::uint8_t> silentSong() {
    synth::SongBuilder b;
    b.tempo(103, 4).length(960).control({{0xFF, 4, 103}});
    return b.build();
}

TEST(SampleConversion, MasterVolumeAndClamping) {
    struct Case {
        float x;
        std::uint8_t volume;
        std::int16_t expected;
    };
    const Case cases[] = {{1.0f, 254, 32258}, {-1.0f, 254, -32258}, {1.1f, 254, 32767}, {-1.1f, 254, -32768},
                          {0.5f, 0, 0},       {0.001f, 254, 32},    {NAN, 254, 0}};
    for (const Case& c : cases) EXPECT_EQ(toPcm16(c.x, c.volume), c.expected) << c.x;
}

struct Output {
    std::vector<std::uint8_t> memory;
    FakeBuffer* buffer;
    FakeTime time;
    AudioOutput output;
    Output() : buffer(new FakeBuffer(memory)), output(std::unique_ptr<platform::StreamBuffer>(buffer), time) {}
};

TEST(AudioOutput, FreeFramesCountsPlayedFramesUpToHalfTheBuffer) {
    Output o;
    struct Case {
        std::uint32_t cursorFrames;
        int writePosition;
        int expected;
    };
    const Case cases[] = {{100, 0, 100}, {0, 100, 0}, {44100, 0, 44100}, {44101, 0, 0}, {50, 88000, 250}};
    for (const Case& c : cases) {
        o.buffer->cursor = c.cursorFrames * platform::kBytesPerFrame;
        EXPECT_EQ(o.output.freeFrames(c.writePosition), c.expected) << c.cursorFrames << " " << c.writePosition;
    }
}

constexpr std::int64_t lead = kControlLeadFrames;

TEST(AudioOutput, PlaysTheOfflineRenderAfterTheBufferOfSilence) {
    const auto song = playingSong();
    const auto offline = offlineRender(song, 40 * 5512 + platform::kStreamFrames);
    struct Case {
        std::uint32_t fromMs;
    };
    for (const Case c : {Case{0}, Case{1500}}) {
        Player p;
        p.start(song, c.fromMs);
        p.play(platform::kStreamFrames / 2);
        EXPECT_EQ(p.output.musicTime(), c.fromMs) << "before the music is heard the clock stands at the start";
        p.play(platform::kStreamFrames / 2 + 3 * 44100);
        EXPECT_TRUE(p.heardSilence(0, platform::kStreamFrames));
        EXPECT_TRUE(p.heardSong(platform::kStreamFrames, offline, frameAtMs(c.fromMs), 3 * 44100)) << c.fromMs;
        EXPECT_NEAR(p.output.musicTime(), c.fromMs + 3000, 25);
    }
}

// The output one second into the music (after the buffer of silence), and the offline render
// of its song to compare with.
class OneSecondIn : public ::testing::Test {
protected:
    void SetUp() override {
        p.start(song);
        p.play(platform::kStreamFrames + 44100);
    }
    static inline const std::vector<std::uint8_t> song = playingSong();
    static inline const std::vector<std::int16_t> offline = offlineRender(song, 40 * 5512 + platform::kStreamFrames);
    Player p;
};

TEST_F(OneSecondIn, ASeekPlaysTheOfflineRenderFromItsTarget) {
    // Forward, back, and back again to the start, one after another.
    std::int64_t playing = 44100;  // the song frame heard next
    for (const std::uint32_t target : {3500u, 200u, 0u}) {
        const std::int64_t at = p.heardFrames();
        p.output.seek(target);
        p.play(2 * 44100);
        // The old music goes on for the lead, then the target's follows without a gap.
        EXPECT_TRUE(p.heardSong(at, offline, playing, lead)) << target;
        EXPECT_TRUE(p.heardSong(at + lead, offline, frameAtMs(target), 2 * 44100 - lead)) << target;
        EXPECT_NEAR(p.output.musicTime(), target + (2 * 44100 - lead) / 44.1, 25) << target;
        // Of the two seconds just played, the lead still belonged to the old music, so the target
        // has advanced by the rest.
        playing = frameAtMs(target) + 2 * 44100 - lead;
    }
}

TEST_F(OneSecondIn, RelativeSeeksAddUpHoweverSoonTheyFollowAndStopAtTheEnds) {
    // The second seek is given before the first is heard: it starts from the first's target.
    p.output.seekBy(1000, 4000);
    p.play(1024);
    p.output.seekBy(1000, 4000);
    const std::int64_t second = platform::kStreamFrames + 44100 + 1024 + lead;
    const std::int64_t target = 44100 + lead + 44100 + 1024 + 44100;
    p.play(44100);
    EXPECT_TRUE(p.heardSong(second, offline, target, 44100 - 1024 - lead));
    struct Case {
        std::int32_t by;
        std::int64_t songFrame;
    };
    for (const Case c : {Case{-60000, 0}, Case{60000, frameAtMs(4000)}}) {
        const std::int64_t at = p.heardFrames();
        p.output.seekBy(c.by, 4000);
        p.play(lead + 4410);
        EXPECT_TRUE(p.heardSong(at + lead, offline, c.songFrame, 4410)) << c.by;
    }
}

// Paused on a frame step, the clock reads the very millisecond the seek asked for, as a
// capture's frame at that time does (not one less where ms x 44.1 is not whole).
TEST_F(OneSecondIn, ASeekWhilePausedShowsTheMillisecondAskedFor) {
    p.output.setPaused(true);
    p.play(lead + 1024);
    for (const std::uint32_t ms : {1033u, 1066u, 1100u, 4999u}) {
        p.output.seek(ms);
        p.play(lead + 2048);
        EXPECT_EQ(p.output.musicTime(), ms);
    }
}

TEST_F(OneSecondIn, PauseHoldsTheClockAndResumeGoesOnWhereTheMusicStopped) {
    const std::int64_t pausedAt = p.heardFrames();
    p.output.setPaused(true);
    EXPECT_TRUE(p.output.paused());
    p.play(44100);
    const std::uint32_t held = p.output.musicTime();
    // The music goes on for the lead before the pause is heard, and the clock counts it.
    EXPECT_NEAR(held, 1000 + lead / 44.1, 25);
    p.play(44100);
    EXPECT_EQ(p.output.musicTime(), held);
    EXPECT_TRUE(p.heardSilence(pausedAt + lead, 2 * 44100 - lead));
    // A seek while paused moves the held time; resume plays from there.
    p.output.seek(2000);
    p.play(4410);
    // Exact, with no tolerance, because a held clock does not run during the 4410 frames just
    // played.
    EXPECT_EQ(p.output.musicTime(), 2000u);
    const std::int64_t resumedAt = p.heardFrames();
    p.output.setPaused(false);
    p.play(44100);
    // Resuming waits for the lead too, so silence comes first.
    EXPECT_TRUE(p.heardSilence(resumedAt, lead));
    EXPECT_TRUE(p.heardSong(resumedAt + lead, offline, frameAtMs(2000), 44100 - lead));
    EXPECT_NEAR(p.output.musicTime(), 2000 + (44100 - lead) / 44.1, 25);
}

TEST_F(OneSecondIn, ALoopPlaysItsStretchAgainWithoutAGap) {
    p.output.setLoop(1200, 2000);  // heard once the lead has passed: well before 1200 ms
    const std::int64_t start = platform::kStreamFrames + frameAtMs(1200),
                       end = platform::kStreamFrames + frameAtMs(2000);
    const std::int64_t length = end - start;
    p.play(3 * 44100);
    EXPECT_TRUE(p.heardSong(platform::kStreamFrames, offline, 0, frameAtMs(2000)));
    EXPECT_TRUE(p.heardSong(end, offline, frameAtMs(1200), length));
    EXPECT_TRUE(p.heardSong(end + length, offline, frameAtMs(1200), length));
    const std::uint32_t t = p.output.musicTime();
    EXPECT_GE(t, 1200u);
    EXPECT_LT(t, 2000u);
    // Ending the loop lets the music run on past its end.
    p.output.setLoop(0, 0);
    p.play(2 * 44100);
    EXPECT_GT(p.output.musicTime(), 2000u);
}

TEST(AudioOutput, WithoutADeviceTheControlsMoveTheClock) {
    FakeTime time;
    AudioOutput output(nullptr, time);
    // With a null buffer the clock runs on the time source alone, starting from 500 ms.
    ASSERT_TRUE(output.startMusic(silentSong(), {}, 500));
    time.now = 1000;
    EXPECT_EQ(output.musicTime(), 1500u);
    output.setPaused(true);
    time.now = 3000;
    EXPECT_EQ(output.musicTime(), 1500u);
    output.seek(400);
    EXPECT_EQ(output.musicTime(), 400u);
    // Resumes at time 3000 from the 400 ms set while paused.
    output.setPaused(false);
    output.setLoop(300, 600);
    time.now = 3300;
    EXPECT_EQ(output.musicTime(), 400u);  // 700 wraps round to 400
    output.stopMusic();
}

TEST(AudioOutput, AFailedLockSkipsTheBlock) {
    Output o;
    o.buffer->playable = false;
    ASSERT_TRUE(o.output.startMusic(silentSong()));
    o.output.stopMusic();
    o.buffer->failLocks = true;
    o.output.renderPass();
    o.buffer->cursor = 100 * platform::kBytesPerFrame;
    o.output.renderPass();
    EXPECT_EQ(o.output.framesWritten(), -platform::kStreamFrames + 100);
}

TEST(PlaybackClock, ZeroDuringTheBufferDelayThenSmoothAndPulledBack) {
    FakeTime time;
    PlaybackClock clock(time);
    clock.start();
    // The argument is the number of song frames heard, negative while the silence plays.
    EXPECT_EQ(clock.musicTime(-88200 + 40000), 0u);  // still in the first two seconds
    time.now = 3000;                                 // 3 s later; audio says 1000 ms
    EXPECT_EQ(clock.musicTime(44100), 1000u);
    time.now = 3100;
    EXPECT_EQ(clock.musicTime(44100 + 4410), 1100u);
    // Drift of 501 ms: this call returns the clock's value, the next is back in step.
    time.now = 3200;
    // The added frame makes up for the cut fraction: 699 * 44.1 = 30825.9 becomes 30826, not just
    // under 699 ms.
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
    // The render thread gives up at once; the half minute only bounds a hang on a busy machine.
    std::uint32_t ms = 0;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         ms == 0 && std::chrono::steady_clock::now() < end;) {
        ms = o.output.musicTime();
        if (ms == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ms, 2500u);
    o.output.stopMusic();  // returns although the thread has already ended
}

// A new song takes over at a row start shortly after it is given, the frames before that row
// the old song's, the frames from it the new song's at the same song time.
TEST_F(OneSecondIn, AnotherSongTakesOverAtTheNextRowStartAndTheClockGoesOn) {
    const auto other = playingSong(0x40);
    const auto otherOffline = offlineRender(other, 40 * 5512 + platform::kStreamFrames);
    const std::int64_t givenAt = p.heardFrames();
    ASSERT_TRUE(p.output.replaceSong(other));
    EXPECT_FALSE(p.output.replaceSong(std::vector<std::uint8_t>{1, 2, 3})) << "a malformed song is refused";
    // The small song renders in a few milliseconds; the music stands meanwhile.
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         p.output.renderedSong().ready() == 0 && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    bool changed = false;
    for (int i = 0; i < 40 && !changed; ++i) {
        changed = p.output.songChanged();
        p.play(1024);
    }
    ASSERT_TRUE(changed);
    p.play(44100);
    // The song frame heard at `givenAt` is 44100 on: the change lies at a row start after it.
    const std::int64_t songAtGiven = 44100 + (givenAt - (platform::kStreamFrames + 44100));
    std::int64_t row = (songAtGiven / 5512 + 1) * 5512;
    while (row < songAtGiven + 2 * 44100 && !p.heardSong(givenAt + row - songAtGiven, otherOffline, row, 5512))
        row += 5512;
    ASSERT_LT(row, songAtGiven + 2 * 44100) << "the new song is never heard";
    EXPECT_GT(row - songAtGiven, lead) << "not before the lead";
    EXPECT_TRUE(p.heardSong(givenAt, offline, songAtGiven, row - songAtGiven)) << "the old song up to the row";
    const std::int64_t rest = p.heardFrames() - (givenAt + row - songAtGiven);
    EXPECT_TRUE(p.heardSong(givenAt + row - songAtGiven, otherOffline, row, rest)) << "the new one from there";
    EXPECT_NEAR(p.output.musicTime(), (songAtGiven + p.heardFrames() - givenAt) / 44.1, 25);
}

TEST(AudioOutput, TheRenderThreadStopsTheBuffer) {
    Output o;
    ASSERT_TRUE(o.output.startMusic(silentSong()));
    o.output.stopMusic();
    EXPECT_TRUE(o.buffer->stopped);
}

TEST(RenderedSong, OneOrTwoThreadsByTheCoresAndTheSameFramesOnEither) {
    struct Case {
        int cores, threads;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{4, 1}, Case{7, 1}, Case{8, 2}, Case{64, 2}})
        EXPECT_EQ(playerRenderThreads(c.cores), c.threads) << c.cores;

    const auto blob = playingSong();
    const std::int64_t frames = 6 * 5512 + 100;
    std::vector<std::int16_t> rendered[2];
    for (int threads : {1, 2}) {
        synth::SongReadResult read = synth::readSong(blob);
        ASSERT_TRUE(read);
        RenderedSong song;
        song.start(std::move(*read.song), {}, frames, threads);
        song.wait();
        ASSERT_EQ(song.ready(), frames);
        rendered[threads - 1].assign(song.frame(0), song.frame(0) + 2 * frames);
    }
    EXPECT_EQ(rendered[0], rendered[1]);
}

}  // namespace
}  // namespace vexa::audio
