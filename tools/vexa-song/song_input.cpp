/*
 * Turns a song argument into bytes, then a blob, then a readable song, and reports each refusal as
 * a thrown tool error. loadSong drives the path: songBlob picks the compiled-in song or calls
 * readInput and compiles what looks like source, the reader parses the blob, and rejectSong words
 * the failure. The sample budget is a separate step that loadSong does not run, so a caller that
 * needs it calls checkSampleBudget with the loaded song.
 */
#include "tools/vexa-song/song_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "data/compiled_song.h"
#include "platform/samples/installed_samples.h"
#include "synth/sample_budget.h"
#include "tools/common/output_file.h"
#include "tools/common/tool_error.h"
#if HAVE_VEXA_SONGSRC
#include "synth/source/song_source.h"
#endif

namespace vexa::tools::song {

std::vector<std::uint8_t> readInput(const std::string& path) {
    std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!f) throw badInput("cannot open " + path + ": " + std::strerror(errno));
    const auto tooLarge = [&] {
        return badInput(path + " is larger than " + std::to_string(synth::kMaxSourceBytes >> 20) +
                        " MiB, the limit for song source (a blob: " + std::to_string(synth::kMaxSongBytes >> 20) +
                        " MiB)");
    };
    // A regular file's size is known before reading: one past the limit is refused unread.
    struct stat info {};
    // If fstat fails or the input isn't a regular file, control falls through to the bounded read,
    // which also catches a file that grows after this check.
    if (::fstat(::fileno(f), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uintmax_t>(info.st_size) > synth::kMaxSourceBytes) {
        // Standard input was not opened here, so it is left open.
        if (f != stdin) std::fclose(f);
        throw tooLarge();
    }
    // Other inputs (pipes, devices) are read up to just past the limit.
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t n;
    // The size is tested before each read, so the buffer ends at most one 65536-byte chunk past
    // the limit. An input of exactly the limit gets one more read, which tells it from a longer
    // one.
    while (bytes.size() <= synth::kMaxSourceBytes && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 at the end and on an error alike; ferror tells them apart and must be asked
    // before fclose ends the stream.
    const bool failed = std::ferror(f) != 0;
    if (f != stdin) std::fclose(f);
    if (failed) throw badInput("cannot read " + path);
    if (bytes.size() > synth::kMaxSourceBytes) throw tooLarge();
    // Input with a zero byte is a blob, which has the smaller limit.
    if (bytes.size() > synth::kMaxSongBytes && std::find(bytes.begin(), bytes.end(), 0) != bytes.end())
        throw badInput(path + " is a song blob larger than " + std::to_string(synth::kMaxSongBytes >> 20) +
                       " MiB, the limit for a song blob");
    return bytes;
}

#if HAVE_VEXA_SONGSRC
synth::source::CompileResult compileSourceText(const std::string& path, const std::vector<std::uint8_t>& text) {
    auto result = synth::source::compileSource(
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    if (!result) {
        const auto& e = *result.error;
        throw badInputAt((path == "-" ? std::string("<stdin>") : path) + ":" + std::to_string(e.line) + ":" +
                             std::to_string(e.column),
                         e.message);
    }
    return result;
}
#endif

std::vector<std::uint8_t> compileSourceFile(const std::string& path, const std::vector<std::uint8_t>& text) {
#if HAVE_VEXA_SONGSRC
    // Refused only when both tests say no: bytes that merely open like source still go to the
    // compiler, which can point at the offending place.
    if (!synth::source::looksLikeSource(text) && !synth::source::opensLikeSource(text))
        throw badInput(path + " is a song blob (it holds a zero byte), not song source");
    return compileSourceText(path, text).blob;
#else
    (void)text;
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

void rejectSong(const std::string& path, const std::vector<std::uint8_t>& bytes, const std::string& error) {
#if HAVE_VEXA_SONGSRC
    // Called only for its throw: if the text compiles after all, the result is dropped and the
    // reader's error below is thrown, so this function never returns.
    if (!path.empty() && synth::source::opensLikeSource(bytes)) compileSourceText(path, bytes);  // throws its error
#endif
    (void)bytes;
    throw badInput((path.empty() ? std::string("compiled-in song") : path) + ": " + error);
}

void checkSampleBudget(const std::string& label, const synth::Song& song) {
    const std::string error = synth::sampleBudgetError(song, platform::installedSampleServices());
    if (!error.empty()) throw badInput((label.empty() ? std::string("compiled-in song") : label) + ": " + error);
}

synth::Song loadSong(const std::string& path) {
    const std::vector<std::uint8_t> blob = songBlob(path);
    synth::SongReadResult result = synth::readSong(blob);
    // rejectSong doesn't return, so the song below is dereferenced only after a successful read.
    if (!result) rejectSong(path, blob, result.error.describe());
    return std::move(*result.song);
}

}  // namespace vexa::tools::song
