/*
 * Loads a song along with names and pattern placements for its slots. Source text is compiled to a
 * blob and then takes the same reading and budget checks as a ready blob. A blob yields default
 * names and no patterns; for source, the compiler's slots replace them.
 */
#include "tools/vexa-song/named_song.h"

#include "data/compiled_song.h"
#include "tools/common/tool_error.h"
#include "tools/vexa-song/song_input.h"

namespace vexa::tools::song {

namespace {

NamedSong fromBlob(const std::string& label, std::vector<std::uint8_t> blob) {
    synth::SongReadResult result = synth::readSong(blob);
    // rejectSong must not return, because the next line reads the song. The built-in label is
    // passed on as an empty string.
    if (!result) rejectSong(label == "compiled-in song" ? std::string() : label, blob, result.error.describe());
    checkSampleBudget(label == "compiled-in song" ? std::string() : label, *result.song);
    NamedSong named{std::move(*result.song), {}};
    for (std::string& name : synth::source::defaultSlotNames(named.song)) named.slots.push_back({std::move(name), {}});
    return named;
}

}  // namespace

NamedSong namedSongFrom(const std::string& label, const std::vector<std::uint8_t>& bytes) {
    if (!synth::source::looksLikeSource(bytes)) return fromBlob(label, bytes);
    auto result = compileSourceText(label, bytes);
    NamedSong named = fromBlob(label, std::move(result.blob));
    named.slots = std::move(result.slots);
    return named;
}

NamedSong loadNamedSong(const std::string& path) {
    if (path.empty()) {
        const auto song = data::compiledSong();
        return fromBlob("compiled-in song", {song.begin(), song.end()});
    }
    return namedSongFrom(path, readInput(path));
}

std::string patternAt(const synth::source::SlotSource& slot, std::uint32_t row) {
    // A play list and `at` lines may both cover a row (a chord under an automation lane):
    // every pattern that covers it, in the order placed.
    std::string at;
    for (const auto& p : slot.patterns) {
        const auto first = static_cast<std::uint32_t>(p.firstRow);
        // The end row is excluded. With Am placed at row 64 and fadeIn at row 0, row 67 gives
        // "Am+3" and "fadeIn+67" if both reach that far.
        if (row >= first && row < first + static_cast<std::uint32_t>(p.rows))
            at += (at.empty() ? "" : ",") + p.pattern + "+" + std::to_string(row - first);
    }
    return at.empty() ? at : slot.name + " " + at;
}

}  // namespace vexa::tools::song
