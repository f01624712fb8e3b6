#pragma once
// Song lengths in frames, following the control track's tempo changes row by row.
#include <cstdint>
#include <vector>

#include "synth/song.h"

namespace vexa::synth {

// Frames taken by the first `rows` rows of the song.
std::int64_t framesForRows(const Song& song, std::uint32_t rows);
// framesForRows(song, r) for every r from 0 to the song's length, in one walk of the control track.
void rowStartFrames(const Song& song, std::vector<std::int64_t>& starts);

struct RowPosition {
    std::uint32_t row = 0;        // zero-based
    std::int64_t firstFrame = 0;  // the frame the row starts at
};
// The row that plays at `frame` (0 for negative frames).
RowPosition rowAtFrame(const Song& song, std::int64_t frame);

}  // namespace vexa::synth
