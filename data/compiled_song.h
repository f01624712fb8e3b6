#pragma once
// The song compiled into the program.
#include <cstdint>
#include <span>

namespace vexa::data {

// The blob; the 32-bit length that follows it in the data is `compiledSongStoredLength()`.
std::span<const std::uint8_t> compiledSong();
std::uint32_t compiledSongStoredLength();

}  // namespace vexa::data
