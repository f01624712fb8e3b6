// Throws arbitrary bytes at the song reader, and renders a few rows of every song it accepts.
// A song the reader accepts must render without a memory error and with a finite master bus.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "synth/song.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::synth::SongReadResult result = vexa::synth::readSong({data, size});
    if (!result) return 0;
    // The reader's budgets bound what any accepted song allocates; every song renders.
    vexa::synth::SongRenderer renderer(std::move(*result.song));
    vexa::fuzz::renderFinite(renderer);
    return 0;
}
