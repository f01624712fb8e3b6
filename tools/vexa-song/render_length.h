#pragma once
// How much of a song vexa-song renders: --frames, --seconds, or the song's length in rows,
// at most a day of sound.
#include <cstdint>
#include <string>

#include "synth/song.h"

namespace vexa::tools::song {

// The longest render: a day (15 GB as 16-bit, 30 GB as floats).
constexpr std::int64_t kMaxRenderSeconds = 24 * 60 * 60;
constexpr std::int64_t kMaxRenderFrames = kMaxRenderSeconds * 44100;

struct RenderLength {
    std::string frames;  // as given; empty: not given
    std::string seconds;
};

// Throws ToolError (exit 2) for a length that is not a finite number from 0 on, or that
// passes the limit (the message names it).
std::int64_t framesToRender(const RenderLength& length, const synth::Song& song);

}  // namespace vexa::tools::song
