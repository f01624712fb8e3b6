/*
 * Brings a song from a file, standard input or the program itself to a checked synth::Song.
 * readInput fetches the bytes, songBlob compiles them if they are source, and loadSong has the
 * result parsed and turns a parse error into a message naming the input. Each step throws on
 * failure, so callers get complete data or none.
 */
#include "tools/vexa-song/song_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "data/compiled_song.h"
#include "tools/common/output_file.h"
#include "tools/common/tool_error.h"
#if HAVE_VEXA_SONGSRC
#include "synth/source/song_source.h"
#endif

namespace vexa::tools::song {

std::vector<std::uint8_t> readInput(const std::string& path) {
    std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!f) throw badInput("cannot open " + path + ": " + std::strerror(errno));
    // A song, blob or source, is small: the read stops just past the limit.
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t n;
    // The size is tested before each read, so the vector passes the limit by one chunk at most. An
    // input of exactly the limit is read once more, which shows whether it ends there.
    while (bytes.size() <= synth::kMaxSongBytes && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    // The error flag must be fetched before fclose, after which the stream may not be used.
    const bool failed = std::ferror(f) != 0;
    if (f != stdin) std::fclose(f);
    if (failed) throw badInput("cannot read " + path);
    if (bytes.size() > synth::kMaxSongBytes)
        throw badInput(path + " is larger than " + std::to_string(synth::kMaxSongBytes >> 20) +
                       " MiB, the limit for a song blob or source");
    return bytes;
}

#if HAVE_VEXA_SONGSRC
synth::source::CompileResult compileSourceText(const std::string& path, const std::vector<std::uint8_t>& text) {
    auto result = synth::source::compileSource(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    if (!result) {
        const auto& e = *result.error;
        // Standard input has no file name, so "<stdin>" stands in its place in the position.
        throw badInputAt((path == "-" ? std::string("<stdin>") : path) + ":" + std::to_string(e.line) + ":" +
                             std::to_string(e.column),
                         e.message);
    }
    return result;
}
#endif

std::vector<std::uint8_t> compileSourceFile(const std::string& path, const std::vector<std::uint8_t>& text) {
#if HAVE_VEXA_SONGSRC
    return compileSourceText(path, text).blob;
#else
    (void)text;
    // The input itself may be fine here, so this is raised as failure and not as badInput.
    throw failure(path + " is song source, and this build has no song compiler");
#endif
}

std::vector<std::uint8_t> songBlob(const std::string& path) {
    if (path.empty()) {
        const auto song = data::compiledSong();
        return {song.begin(), song.end()};
    }
    std::vector<std::uint8_t> bytes = readInput(path);
#if HAVE_VEXA_SONGSRC
    if (synth::source::looksLikeSource(bytes)) return compileSourceFile(path, bytes);
#endif
    return bytes;
}

synth::Song loadSong(const std::string& path) {
    synth::SongReadResult result = synth::readSong(songBlob(path));
    // An empty path would leave the message without a subject, so the compiled-in song is named.
    if (!result) throw badInput((path.empty() ? std::string("compiled-in song") : path) + ": " + result.error.describe());
    return std::move(*result.song);
}

}  // namespace vexa::tools::song
