/*
 * Loads a file in chunks while enforcing a size limit twice: on the reported size before opening,
 * and on the bytes actually read.
 */
#include "platform/files/bounded_file.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace vexa::platform {

BoundedRead readFileUpTo(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    std::error_code code;
    if (std::filesystem::is_regular_file(path, code) && !code) {
        const std::uintmax_t size = std::filesystem::file_size(path, code);
        // A file that grows after this check is still caught by the loop below.
        if (!code && size > limit) return BoundedRead::TooLarge;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return BoundedRead::CannotOpen;
    std::uint8_t chunk[65536];
    std::size_t n;
    // Exactly `limit` bytes are allowed, so the loop goes on at that size to learn whether more
    // follows.
    while (bytes.size() <= limit && (n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    if (std::ferror(file.get()) != 0) return BoundedRead::Failed;
    if (bytes.size() > limit) {
        bytes.clear();
        bytes.shrink_to_fit();
        return BoundedRead::TooLarge;
    }
    return BoundedRead::Read;
}

}  // namespace vexa::platform
