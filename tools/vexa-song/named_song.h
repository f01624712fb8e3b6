#pragma once
// A song together with what its source says about the slots: the device names (for a blob,
// the names the decompiler would give) and, for source, where each device's patterns lie.
#include <string>
#include <vector>

#include "synth/song.h"
#include "synth/source/song_source.h"

namespace vexa::tools::song {

struct NamedSong {
    synth::Song song;
    std::vector<synth::source::SlotSource> slots;  // one per slot
};

// SONG as vexa-song's commands take it (a file, '-', or empty for the compiled-in song).
// Throws ToolError: exit 2 with the located message for source errors and malformed blobs.
NamedSong loadNamedSong(const std::string& path);

// The same from bytes already read; `label` names them in messages.
NamedSong namedSongFrom(const std::string& label, const std::vector<std::uint8_t>& bytes);

// "pad Am+3,fadeIn+67": the patterns a slot plays at a zero-based row and the row inside
// each; empty when no pattern lies there.
std::string patternAt(const synth::source::SlotSource& slot, std::uint32_t row);

}  // namespace vexa::tools::song
