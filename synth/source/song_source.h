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

// What compiling may cost, counted before the rows are made: the bytes the placed patterns
// write (a row line over many rows writes each of them, again each time its pattern is
// played) and the number of placements. Every source the decompiler writes stays within both.
constexpr std::uint64_t kMaxCompiledWrites = kMaxSongBytes;
constexpr std::uint64_t kMaxPlacements = std::uint64_t{8} << 20;

struct SourceError {
    int line = 0;    // 1-based
    int column = 0;  // 1-based
    std::string message;
};

// Where a pattern of the source was placed in its device's rows.
struct PatternPlacement {
    int firstRow = 0;
    int rows = 0;
    std::string pattern;
};

// What the source says about one slot, for tools that show a song as its composer wrote it.
struct SlotSource {
    std::string name;                        // "master" for slot 0
    std::vector<PatternPlacement> patterns;  // in the order they were placed
};

struct CompileResult {
    std::vector<std::uint8_t> blob;
    std::vector<SlotSource> slots;  // one per slot, when compiling succeeded
    std::optional<SourceError> error;
    explicit operator bool() const { return !error.has_value(); }
};

CompileResult compileSource(std::string_view text);

// Source text for a song the reader accepted.
std::string decompileSong(const Song& song);

// The names the decompiler gives the slots of a song without a source: "master", then the
// type keyword counted per type ("unison1", "reverb2", ...).
std::vector<std::string> defaultSlotNames(const Song& song);

// True when the bytes are song source rather than a blob: they hold no zero byte, which every
// blob has (the type of slot 0). Text that is not valid source then gets the compiler's
// located error instead of a reader error.
bool looksLikeSource(std::span<const std::uint8_t> bytes);
// True when the bytes open as song source does: the word `song` first, after a byte order
// mark, blank lines and comments. For a blob the reader rejects, the compiler's located
// error then says more than a byte offset (a zero byte in a comment, say).
bool opensLikeSource(std::span<const std::uint8_t> bytes);

}  // namespace vexa::synth::source
