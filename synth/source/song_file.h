#pragma once
// A song from a file, source or blob, as the presentation and the capture take it: source is
// compiled, a blob is checked by the reader.
#include <cstdint>
#include <string>
#include <vector>

namespace vexa::synth::source {

// False with `message` set ("FILE:LINE:COL: message" for source, "FILE: offset N (field):
// message" for a blob, or why the file cannot be read); `blob` is then left as it was.
bool loadSongFile(const std::string& path, std::vector<std::uint8_t>& blob, std::string& message);

}  // namespace vexa::synth::source
