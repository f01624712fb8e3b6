#pragma once
// Song lengths in frames, following the control track's tempo changes row by row.
#include <cstdint>

#include "synth/song.h"

namespace vexa::synth {

// Frames taken by the first `rows` rows of the song.
std::int64_t framesForRows(const Song& song, std::uint32_t rows);

}  // namespace vexa::synth
