// Throws arbitrary bytes at the song reader, and renders a few rows of every song it accepts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "synth/offline_render.h"
#include "synth/song.h"
#include "synth/song_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::synth::SongReadResult result = vexa::synth::readSong({data, size});
    if (!result) return 0;
    // Every slot's delay lines take megabytes; songs with many slots only exercise the reader.
    if (result.song->deviceCount > 8) return 0;
    vexa::synth::SongRenderer renderer(std::move(*result.song));
    std::vector<float> out(2 * 3000);
    vexa::synth::OfflineRender offline(renderer, 997);
    offline.render(out.data(), 3000);
    return 0;
}
