#include <gtest/gtest.h>

#include <vector>

#include "synth/song_timing.h"

namespace vexa::synth {
namespace {

// The table the player builds in one walk holds what framesForRows gives row by row: tempo
// and rows-per-beat changes (0xFF keeps the value), a control track shorter than the song,
// none at all, and an empty song.
TEST(SongTiming, RowStartsInOneWalkEqualFramesForEveryRow) {
    struct Case {
        const char* name;
        std::uint32_t length;
        std::vector<std::uint8_t> tempo, rowsPerBeat;
    };
    const Case cases[] = {
        {"changes, then past the control track",
         40,
         {0xFF, 90, 0xFF, 0xFF, 200, 1, 0xFF},
         {0xFF, 0xFF, 3, 0xFF, 0, 8, 0xFF}},
        {"no control track", 17, {}, {}},
        {"a control track longer than the song", 3, {60, 61, 62, 63, 64}, {2, 2, 2, 2, 2}},
        {"no rows", 0, {99}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song;
        song.tempo = 103;
        song.rowsPerBeat = 4;
        song.songLength = c.length;
        song.control.tempo = c.tempo;
        song.control.rowsPerBeat = c.rowsPerBeat;
        song.control.masterVolume.assign(c.tempo.size(), 0xFF);
        std::vector<std::int64_t> starts{7, 7};  // whatever it held before is replaced
        rowStartFrames(song, starts);
        ASSERT_EQ(starts.size(), c.length + 1u);
        for (std::uint32_t row = 0; row <= c.length; ++row) EXPECT_EQ(starts[row], framesForRows(song, row)) << row;
    }
}

}  // namespace
}  // namespace vexa::synth
