// Compiles song source text into a song blob: parseProgram (song_parser.cpp), then
// assembleProgram (song_assembly.cpp), then the reader's check of the whole blob. Both halves
// throw SourceFailure at the first error; compileSource turns that into a SourceError.
#include <algorithm>

#include "synth/song.h"
#include "synth/source/song_program.h"

namespace vexa::synth::source {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

CompileResult compileSource(std::string_view text) {
    CompileResult result;
    if (text.substr(0, 3) == kByteOrderMark) text.remove_prefix(3);  // columns count from after it
    try {
        // Input with a zero byte is taken for a blob everywhere (looksLikeSource): never
        // compiled, whatever the text around it says.
        if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos) {
            const std::string_view before = text.substr(0, zero);
            const std::size_t lineStart = before.rfind('\n');
            const int line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
            const int column = static_cast<int>(zero - (lineStart == std::string_view::npos ? 0 : lineStart + 1)) + 1;
            throw SourceFailure(line, column,
                                "a zero byte (\\x00): song source holds none, and input that does is read as a blob");
        }
        Program program = parseProgram(text);
        std::vector<std::size_t> blockStarts;
        result.blob = assembleProgram(program, blockStarts);
        // The reader checks what only the whole blob shows (the extra data of samplers).
        const SongReadResult check = readSong(result.blob);
        if (!check) {
            int slot = 0;
            for (std::size_t s = 0; s < blockStarts.size(); ++s)
                if (check.error.offset >= blockStarts[s]) slot = static_cast<int>(s) + 1;
            const Token where = slot > 0 ? program.devices[slot - 1].decl : Token{"", 1, 1};
            throw SourceFailure(where, check.error.field + ": " + check.error.message);
        }
        result.slots.push_back({"master", std::move(program.control.placements)});
        for (Unit& u : program.devices) result.slots.push_back({u.name, std::move(u.placements)});
    } catch (const SourceFailure& f) {
        result.blob.clear();
        result.slots.clear();
        result.error = SourceError{f.line, f.column, f.what()};
    }
    return result;
}

bool looksLikeSource(std::span<const std::uint8_t> bytes) {
    // Every blob holds a zero byte: the type of slot 0.
    return std::find(bytes.begin(), bytes.end(), 0) == bytes.end();
}

bool opensLikeSource(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t i = text.substr(0, 3) == kByteOrderMark ? 3 : 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            ++i;
        else if (c == '#')
            i = std::min(text.find('\n', i), text.size());
        else
            break;
    }
    if (text.substr(i, 4) != "song") return false;
    return i + 4 == text.size() || std::string_view(" \t\r\n#", 6).find(text[i + 4]) != std::string_view::npos;
}

}  // namespace vexa::synth::source
