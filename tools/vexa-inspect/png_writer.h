#pragma once
// RGBA PNG output for the title cards.
#include <cstdint>
#include <string>

namespace vexa::inspect {

// `rgba`: width x height texels of red, green, blue, alpha bytes, rows from the top.
bool writePng(const std::string& path, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
              std::string& error);

}  // namespace vexa::inspect
