#include "tools/vexa-song/render_length.h"

#include <cmath>

#include "synth/song_timing.h"

namespace vexa::tools::song {

std::int64_t framesToRender(const RenderLength& length, const synth::Song& song) {
    if (length.frames >= 0) return length.frames;
    if (length.seconds >= 0) return static_cast<std::int64_t>(std::llround(length.seconds * 44100.0));
    return synth::framesForRows(song, song.songLength);
}

}  // namespace vexa::tools::song
