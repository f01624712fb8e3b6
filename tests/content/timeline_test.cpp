/*
 * Pins the compiled-in timeline to its beat grid and checks the functions that read it at a given
 * moment. The entry times are recomputed from beats, then the same millisecond values serve as
 * boundaries for isActive, progress and fade. Progress turns a time into a fraction of an entry's
 * interval, and fade turns that fraction into a level, so a moved entry also shifts the numbers in
 * the later tests.
 */
#include "content/timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vexa {
namespace {

// Numbers count from 1 as in the expectations below, so 0 would index before the table.
const TimelineEntry& entry(int number) { return timelineEntries()[number - 1]; }

std::vector<int> activeAt(std::uint32_t t) {
    std::vector<int> active;
    for (std::uint32_t i = 0; i < timelineEntryCount; ++i)
        if (isActive(timelineEntries()[i], t)) active.push_back(static_cast<int>(i) + 1);
    return active;
}

TEST(Timeline, EveryTimeIsAWholeBeatAt103BeatsPerMinute) {
    // Start and end beat of each entry: the first seven run end to end from 0 to 228, the next
    // three lie over them, and the last closes at 240.
    const int beats[timelineEntryCount][2] = {{0, 32},    {32, 64}, {64, 96},   {96, 128},  {128, 160}, {160, 192},
                                              {192, 228}, {40, 56}, {104, 120}, {208, 228}, {228, 240}};
    for (std::uint32_t i = 0; i < timelineEntryCount; ++i) {
        // Times are cut down, not rounded: 32 beats are 18640.78 ms, stored as 18640.
        EXPECT_EQ(timelineEntries()[i].start, static_cast<std::uint32_t>(std::floor(beats[i][0] * 60000.0 / 103)));
        EXPECT_EQ(timelineEntries()[i].end, static_cast<std::uint32_t>(std::floor(beats[i][1] * 60000.0 / 103)));
    }
    EXPECT_EQ(endTime, entry(11).end);
}

TEST(Timeline, EntriesShowTheirScenesCardsAndPassSettings) {
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(entry(i).scene, i);
        EXPECT_EQ(entry(i).overlay, 0);
    }
    for (int i = 8; i <= 10; ++i) {
        EXPECT_EQ(entry(i).scene, 0);
        EXPECT_EQ(entry(i).overlay, i - 7);
    }
    EXPECT_EQ(entry(11).scene, 0);
    EXPECT_EQ(entry(11).overlay, 0);
    EXPECT_FLOAT_EQ(entry(5).skyBrightness, 12.0f);
    EXPECT_FLOAT_EQ(entry(5).envRotation[1], -2.2f);
    EXPECT_FLOAT_EQ(entry(6).envRotation[0], -0.5f);
    EXPECT_FLOAT_EQ(entry(6).dofFocalDistance, 4.6f);
    EXPECT_FLOAT_EQ(entry(1).fadeIn, 0.3f);
    EXPECT_FLOAT_EQ(entry(7).fadeOut, 0.5f);
}

TEST(Timeline, BoundariesAreInclusiveAtTheStartAndExclusiveAtTheEnd) {
    EXPECT_EQ(activeAt(0), std::vector<int>{1});
    EXPECT_EQ(activeAt(18639), std::vector<int>{1});
    EXPECT_EQ(activeAt(18640), std::vector<int>{2});
    EXPECT_EQ(activeAt(23300), (std::vector<int>{2, 8}));
    EXPECT_EQ(activeAt(32620), (std::vector<int>{2, 8}));
    EXPECT_EQ(activeAt(32621), std::vector<int>{2});
    EXPECT_EQ(activeAt(132814), (std::vector<int>{7, 10}));
    // Entries 7 and 10 both end at this millisecond and entry 11 starts on it, so there is neither
    // a gap nor a shared frame.
    EXPECT_EQ(activeAt(132815), std::vector<int>{11});
    EXPECT_EQ(activeAt(139804), std::vector<int>{11});
    EXPECT_TRUE(activeAt(139805).empty());
    EXPECT_TRUE(activeAt(0xFFFFFFFFu).empty());
}

TEST(Timeline, FadesRampInAndOutOverTheirFractions) {
    EXPECT_EQ(progress(entry(1), 0), 0.0f);
    EXPECT_EQ(fade(entry(1), 0.0f), 0.0f);
    EXPECT_EQ(fade(entry(2), progress(entry(2), 18640)), 0.0f);
    EXPECT_FLOAT_EQ(fade(entry(1), 0.15f), 0.5f);
    EXPECT_FLOAT_EQ(fade(entry(1), 0.95f), 0.5f);
    EXPECT_EQ(fade(entry(1), 0.5f), 1.0f);
    // Entry 7 fades out over its second half: from 122330 ms on.
    EXPECT_EQ(fade(entry(7), progress(entry(7), 122329)), 1.0f);
    EXPECT_LT(fade(entry(7), progress(entry(7), 122330)), 1.0f);
    // 4660 is 23300 - 18640, and 18641 is the entry's length, 37281 - 18640.
    EXPECT_FLOAT_EQ(progress(entry(2), 23300), 4660.0f / 18641.0f);
}

TEST(Timeline, ZeroFadeFractionsNeverDivide) {
    TimelineEntry sharp = entry(3);
    sharp.fadeIn = 0;
    sharp.fadeOut = 0;
    // At p = 0 a division by the zero fade-in would be 0/0, a NaN, which compares unequal to 1.
    for (float p : {0.0f, 0.5f, 0.999999f}) EXPECT_EQ(fade(sharp, p), 1.0f);
}

}  // namespace
}  // namespace vexa
