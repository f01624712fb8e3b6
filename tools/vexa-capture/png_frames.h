#pragma once
// Captured frames as numbered RGBA PNG files in a folder: frame_000000.png is frame 0.
#include <cstdint>
#include <string>

namespace vexa::capture {

std::string framePngPath(const std::string& folder, std::int64_t k);
// Writes through a temporary name; throws ToolError.
void writeFramePng(const std::string& path, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);

}  // namespace vexa::capture
