// The text form of songs. Source (input without a zero byte) goes to the compiler: whatever
// it compiles, the reader accepts, and its decompiled source compiles back to the same blob.
// A blob the reader accepts decompiles to source that compiles back to the input, byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "synth/song.h"
#include "synth/source/song_source.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s\n%s\n", what, text.c_str());
    std::abort();
}

// The decompiled source of an accepted blob compiles back to exactly that blob.
void roundTrip(const vexa::synth::Song& song, std::span<const std::uint8_t> blob) {
    using namespace vexa::synth::source;
    const std::string text = decompileSong(song);
    const CompileResult back = compileSource(text);
    if (!back) fail(("decompiled source does not compile: " + back.error->message).c_str(), text);
    if (!std::equal(back.blob.begin(), back.blob.end(), blob.begin(), blob.end()))
        fail("decompiled source compiles to other bytes", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vexa::synth;
    const std::span<const std::uint8_t> input(data, size);
    if (source::looksLikeSource(input)) {
        const source::CompileResult compiled = source::compileSource(
            std::string_view(reinterpret_cast<const char*>(data), size));
        if (!compiled) return 0;
        const SongReadResult read = readSong(compiled.blob);
        if (!read)
            fail(("a compiled blob the reader rejects: " + read.error.describe()).c_str(),
                 std::string(input.begin(), input.end()));
        roundTrip(*read.song, compiled.blob);
        return 0;
    }
    const SongReadResult read = readSong(input);
    if (read) roundTrip(*read.song, input);
    return 0;
}
