#pragma once
// Captured frames as numbered RGBA PNG files in a folder: frame_000000.png is frame 0
// (written with tools/common/png_file.h).
#include <cstdint>
#include <string>

namespace vexa::capture {

std::string framePngPath(const std::string& folder, std::int64_t k);

}  // namespace vexa::capture
