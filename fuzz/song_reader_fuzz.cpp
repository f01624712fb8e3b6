// Throws arbitrary bytes at the song reader, and renders a few rows of every song it accepts.
// A song the reader accepts must render without a memory error and with a finite master bus.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "synth/offline_render.h"
#include "synth/song.h"
#include "synth/song_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::synth::SongReadResult result = vexa::synth::readSong({data, size});
    if (!result) return 0;
    // The reader's budgets bound what any accepted song allocates; every song renders.
    vexa::synth::SongRenderer renderer(std::move(*result.song));
    std::vector<float> out(2 * 3000);
    vexa::synth::OfflineRender offline(renderer, 997);
    offline.render(out.data(), 3000);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (!std::isfinite(out[i])) {
            std::fprintf(stderr, "non-finite master bus sample %g at frame %zu\n", out[i], i / 2);
            std::abort();
        }
    }
    return 0;
}
