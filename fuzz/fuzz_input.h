#pragma once
// What the fuzz targets share: the check that a render's master bus stayed finite, and the
// layout of an input that carries a sound bank before its song.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "synth/offline_render.h"
#include "synth/song_renderer.h"

namespace vexa::fuzz {

// A few thousand frames of the renderer, every sample finite, or the fuzzer stops here.
inline void renderFinite(synth::SongRenderer& renderer) {
    std::vector<float> out(2 * 3000);
    synth::OfflineRender offline(renderer, 997);
    offline.render(out.data(), 3000);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (!std::isfinite(out[i])) {
            std::fprintf(stderr, "non-finite master bus sample %g at frame %zu\n", out[i], i / 2);
            std::abort();
        }
    }
}

// An input with a bank: its length B as 4 little-endian bytes, B bytes of bank file, the song.
struct BankAndSong {
    std::span<const std::uint8_t> bank;
    std::span<const std::uint8_t> song;
};

inline BankAndSong splitBankAndSong(std::span<const std::uint8_t> input) {
    if (input.size() < 4) return {{}, input};
    std::size_t b = input[0] | input[1] << 8 | input[2] << 16 | static_cast<std::size_t>(input[3]) << 24;
    b = std::min(b, input.size() - 4);
    return {input.subspan(4, b), input.subspan(4 + b)};
}

inline std::vector<std::uint8_t> joinBankAndSong(std::span<const std::uint8_t> bank,
                                                 std::span<const std::uint8_t> song) {
    const auto b = static_cast<std::uint32_t>(bank.size());
    std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b >> 8),
                                     static_cast<std::uint8_t>(b >> 16), static_cast<std::uint8_t>(b >> 24)};
    out.insert(out.end(), bank.begin(), bank.end());
    out.insert(out.end(), song.begin(), song.end());
    return out;
}

}  // namespace vexa::fuzz
