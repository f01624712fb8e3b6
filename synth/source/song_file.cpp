#include "synth/source/song_file.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/files/bounded_file.h"
#include "runtime/regular_file.h"
#include "synth/song.h"
#include "synth/source/song_source.h"

namespace vexa::synth::source {

bool loadSongFile(const std::string& path, std::vector<std::uint8_t>& blob, std::string& message) {
    if (const std::string kind = notRegularFile(path); !kind.empty()) {
        message = path + ": " + kind;
        return false;
    }
    // The limits vexa-song has: a source up to kMaxSourceBytes (a decompiled blob can be
    // larger than a blob), a blob up to kMaxSongBytes; a file past both is refused unread.
    const std::string tooLarge = path + ": larger than " + std::to_string(kMaxSourceBytes >> 20) +
                                 " MiB, the limit for song source (a blob: " + std::to_string(kMaxSongBytes >> 20) +
                                 " MiB)";
    std::vector<std::uint8_t> bytes;
    switch (platform::readFileUpTo(path, kMaxSourceBytes, bytes)) {
    case platform::BoundedRead::Read: break;
    case platform::BoundedRead::TooLarge: message = tooLarge; return false;
    case platform::BoundedRead::CannotOpen: message = path + ": cannot open: " + std::strerror(errno); return false;
    case platform::BoundedRead::Failed: message = path + ": cannot read"; return false;
    }
    const auto compiled = [&]() -> bool {
        CompileResult result = compileSource(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (!result) {
            message = path + ":" + std::to_string(result.error->line) + ":" + std::to_string(result.error->column) +
                      ": " + result.error->message;
            return false;
        }
        bytes = std::move(result.blob);
        return true;
    };
    if (looksLikeSource(bytes)) {
        if (!compiled()) return false;
    } else if (bytes.size() > kMaxSongBytes) {
        message = path + ": a song blob larger than " + std::to_string(kMaxSongBytes >> 20) +
                  " MiB, the limit for a song blob";
        return false;
    }
    const SongReadResult read = readSong(bytes);
    if (!read) {
        // Source with a zero byte in it reads as a blob: the compiler's located error says more.
        if (opensLikeSource(bytes) && !compiled()) return false;
        message = path + ": " + read.error.describe();
        return false;
    }
    blob = std::move(bytes);
    return true;
}

}  // namespace vexa::synth::source
