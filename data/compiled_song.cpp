/*
 * Gives access to the embedded song bytes and to the length stored right behind them.
 */
#include "data/compiled_song.h"

#include <cstddef>

namespace vexa::data {

extern const std::uint8_t compiledSongBytes[];
extern const std::size_t compiledSongSize;

std::span<const std::uint8_t> compiledSong() { return {compiledSongBytes, compiledSongSize}; }

std::uint32_t compiledSongStoredLength() {
    // The four bytes past compiledSongSize are little-endian: 0x10, 0x27, 0, 0 give 10000.
    const std::uint8_t* p = compiledSongBytes + compiledSongSize;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace vexa::data
