#pragma once
// RGBA images as PNG files, written through an OutputFile.
#include <cstdint>
#include <string>

namespace vexa::tools {

// `rgba`: width x height texels of red, green, blue, alpha bytes, rows from the top.
// Throws ToolError (exit 1) when the file cannot be written.
void writePng(const std::string& path, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);

}  // namespace vexa::tools
