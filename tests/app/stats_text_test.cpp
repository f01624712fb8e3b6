/*
 * Checks the text of the statistics overlay, from plain figures to finished lines. One test
 * formats a quiet state and then one with everything switched on, compares each line in full and
 * makes sure the longest still fit the overlay's width.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/stats_text.h"

namespace vexa::test {
namespace {

std::string line(const StatsFigures& f, int n) {
    StatsLines lines;
    formatStats(f, lines);
    return lines[n];
}

TEST(StatsText, TheMusicStateHasALineOfItsOwnAndFitsAtItsLongest) {
    StatsFigures quiet;
    quiet.fps = 24.3;
    quiet.frameMs = 41.2;
    quiet.width = 640;
    quiet.height = 360;
    quiet.step = "1/2";
    quiet.musicMs = 12862;
    EXPECT_EQ(line(quiet, 0), "FPS 24.3  FRAME 41.2 MS  RES 640x360 (1/2)");
    EXPECT_EQ(line(quiet, 1), "MUSIC 12.862 S");
    // The frame number and the timeline entry were not set, so the line shows frame 0 and leaves
    // the entry out.
    EXPECT_EQ(line(quiet, 2), "FRAME 0 (30 FPS)");

    // Every state at once, with the widest figures a run can show: nothing is cut.
    StatsFigures busy;
    busy.fps = 999.9;
    busy.frameMs = 99999.9;
    busy.width = 1920;
    busy.height = 1080;
    busy.step = "FULL";
    busy.musicMs = 139804;
    busy.paused = true;
    busy.loopStartMs = 121165;
    busy.loopEndMs = 132815;
    busy.rendering = true;
    busy.renderedMs = 141804;
    // Matches the music time: 139804 ms at 30 frames a second is 4194.12, cut to 4194.
    busy.frame = 4194;
    busy.entryKind = "SCENE";
    busy.entryNumber = 7;
    busy.entryMs = 20970;
    EXPECT_EQ(line(busy, 0), "FPS 999.9  FRAME 99999.9 MS  RES 1920x1080 (FULL)");
    // The rendered time is cut to whole seconds: 141804 ms reads 141, not 142.
    EXPECT_EQ(line(busy, 1), "MUSIC 139.804 S  PAUSED  LOOP 121.165-132.815  SONG RENDERED TO 141 S");
    EXPECT_EQ(line(busy, 2), "FRAME 4194 (30 FPS)  SCENE 7 AT 20.970 S");
    for (int n = 0; n < statsLineCount; ++n)
        EXPECT_LT(line(busy, n).size(), static_cast<std::size_t>(StatsOverlay::maxColumns)) << n;
}

}  // namespace
}  // namespace vexa::test
