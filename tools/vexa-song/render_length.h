#pragma once
// How much of a song vexa-song renders: --frames, --seconds, or the song's length in rows.
#include <cstdint>

#include "synth/song.h"

namespace vexa::tools::song {

struct RenderLength {
    std::int64_t frames = -1;  // -1: not given
    double seconds = -1;
};

std::int64_t framesToRender(const RenderLength& length, const synth::Song& song);

}  // namespace vexa::tools::song
