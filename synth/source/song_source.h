#pragma once
// The readable song source format (docs/song-format.md): compiled to a song blob, and any
// valid blob decompiled back to source. compile(decompile(blob)) gives the blob back byte
// for byte.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "synth/song.h"

namespace vexa::synth::source {

struct SourceError {
    int line = 0;    // 1-based
    int column = 0;  // 1-based
    std::string message;
};

struct CompileResult {
    std::vector<std::uint8_t> blob;
    std::optional<SourceError> error;
    explicit operator bool() const { return !error.has_value(); }
};

CompileResult compileSource(std::string_view text);

// Source text for a song the reader accepted.
std::string decompileSong(const Song& song);

// True when the bytes are song source rather than a blob: they hold no zero byte, which every
// blob has (the type of slot 0). Text that is not valid source then gets the compiler's
// located error instead of a reader error.
bool looksLikeSource(std::span<const std::uint8_t> bytes);

}  // namespace vexa::synth::source
