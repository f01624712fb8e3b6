/*
 * Names the kind of thing a path leads to when that is not a regular file.
 */
#include "runtime/regular_file.h"

#include <filesystem>

namespace vexa {

std::string notRegularFile(const std::string& path) {
    namespace fs = std::filesystem;
    // With an error code passed in, a failed query shows up in the status instead of throwing.
    std::error_code code;
    const fs::file_status status = fs::status(path, code);
    switch (status.type()) {
    case fs::file_type::regular:
    case fs::file_type::not_found:
    case fs::file_type::none:
    // Empty also covers a missing path or a failed query, so it does not prove that the file
    // exists.
    case fs::file_type::unknown: return {};
    case fs::file_type::directory: return "a folder, not a regular file";
    case fs::file_type::fifo: return "a FIFO, not a regular file";
    case fs::file_type::character:
    case fs::file_type::block: return "a device, not a regular file";
    case fs::file_type::socket: return "a socket, not a regular file";
    default: return "not a regular file";
    }
}

}  // namespace vexa
