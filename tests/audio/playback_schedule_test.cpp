/*
 * Checks the schedule that maps output frames, counted from the reset, to song frames. Each
 * `produce` call lays out the next stretch of output as runs of song or silence, and `heardAt`
 * then tells what a given output frame carried. Both tests depend on their order of calls:
 * produced frames add up, and a rewind moves the cursor back so that later calls lay the same
 * output out again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "audio/playback_schedule.h"

namespace vexa::audio {
namespace {

using Runs = std::vector<std::pair<std::int64_t, int>>;  // (song frame or -1, frames)

Runs produce(PlaybackSchedule& s, int frames, std::int64_t ready, std::int64_t length = 100000) {
    Runs runs;
    s.produce(frames, ready, length, [&](std::int64_t songFrame, int n) { runs.emplace_back(songFrame, n); });
    return runs;
}

TEST(PlaybackSchedule, APartNotRenderedYetIsWaitedForSilentlyWithTheSongStandingStill) {
    PlaybackSchedule s;
    s.reset(0);
    EXPECT_EQ(produce(s, 1500, 1000), (Runs{{0, 1000}, {-1, 500}}));
    EXPECT_FALSE(s.heardAt(1200).running);
    EXPECT_EQ(s.heardAt(1200).songFrame, 1000);
    s.seek(30000);
    EXPECT_EQ(produce(s, 500, 20000), (Runs{{-1, 500}}));
    EXPECT_EQ(s.heardAt(1800).songFrame, 30000);
    EXPECT_EQ(produce(s, 500, 40000), (Runs{{30000, 500}}));
    const HeardState running = s.heardAt(2100);
    EXPECT_TRUE(running.running);
    EXPECT_EQ(running.songFrame, 30100);
    EXPECT_NE(running.stretch, s.heardAt(1800).stretch);
    // Past the end of the memory the song time runs on in silence.
    s.seek(99900);
    EXPECT_EQ(produce(s, 300, 100000), (Runs{{99900, 100}, {-1, 200}}));
    // The seek took hold at output frame 1500 + 500 + 500 = 2500, so 2800 is 300 frames on: 99900
    // + 300 = 100200.
    EXPECT_EQ(s.heardAt(2800).songFrame, 100200);
}

TEST(PlaybackSchedule, ARewindKeepsAChangeMadeAtThatPositionAndRedoesTheRest) {
    PlaybackSchedule s;
    s.reset(0);
    produce(s, 1000, 100000);
    s.rewind(400);
    s.seek(5000);  // a command laid out at 400
    produce(s, 600, 100000);
    s.rewind(400);  // the next pass finds the cursor where it was
    s.setPaused(true);
    EXPECT_EQ(produce(s, 600, 100000), (Runs{{-1, 600}}));
    EXPECT_EQ(s.heardAt(700).songFrame, 5000) << "the seek made at 400 holds";
    s.setLoop(5000, 5100);
    s.rewind(900);
    s.setPaused(false);
    EXPECT_EQ(produce(s, 300, 100000), (Runs{{5000, 100}, {5000, 100}, {5000, 100}}));
    s.forget(1150);
    // The loop passes start at output frames 900, 1000 and 1100. Frame 1150 is 50 into the third,
    // whose run must outlive the `forget`.
    EXPECT_EQ(s.heardAt(1150).songFrame, 5050);
}

}  // namespace
}  // namespace vexa::audio
