#pragma once
// Reading a whole file that has a size limit: a regular file past the limit is refused unread
// (its size is known first), anything else (a pipe, a device) is read no further than one byte
// past the limit, so a file of any size costs at most the limit in memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vexa::platform {

enum class BoundedRead {
    Read,        // `bytes` holds the whole file
    TooLarge,    // more than `limit` bytes; `bytes` is emptied
    CannotOpen,  // errno says why
    Failed,      // a read error part way
};

BoundedRead readFileUpTo(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes);

}  // namespace vexa::platform
