#include "synth/source/song_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "runtime/regular_file.h"
#include "synth/song.h"
#include "synth/source/song_source.h"

namespace vexa::synth::source {

bool loadSongFile(const std::string& path, std::vector<std::uint8_t>& blob, std::string& message) {
    if (const std::string kind = notRegularFile(path); !kind.empty()) {
        message = path + ": " + kind;
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        message = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t n;
    while (bytes.size() <= kMaxSongBytes && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        message = path + ": cannot read";
        return false;
    }
    if (bytes.size() > kMaxSongBytes) {
        message = path + ": larger than " + std::to_string(kMaxSongBytes >> 20) + " MiB, the limit for a song";
        return false;
    }
    if (looksLikeSource(bytes)) {
        CompileResult compiled = compileSource(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (!compiled) {
            message = path + ":" + std::to_string(compiled.error->line) + ":" + std::to_string(compiled.error->column) +
                      ": " + compiled.error->message;
            return false;
        }
        bytes = std::move(compiled.blob);
    }
    const SongReadResult read = readSong(bytes);
    if (!read) {
        message = path + ": " + read.error.describe();
        return false;
    }
    blob = std::move(bytes);
    return true;
}

}  // namespace vexa::synth::source
