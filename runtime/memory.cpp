/*
 * Wraps the C heap so that blocks start zeroed and oversized requests fail.
 */
#include "runtime/memory.h"

#include <cstdlib>

namespace vexa {

void* allocate(std::size_t bytes) {
    if (bytes >= 0xFFFFFFFFu) return nullptr;  // the largest 32-bit request is refused
    // A request for zero bytes still asks for one, so null means failure only.
    return std::calloc(1, bytes == 0 ? 1 : bytes);
}

void deallocate(void* block) { std::free(block); }

std::size_t arrayBytes(std::size_t count, std::size_t elementSize) {
    // 0x10000 elements of 0x10000 bytes make 2^32, which saturates; the division catches a product
    // that wrapped in 64 bits.
    const std::uint64_t product = static_cast<std::uint64_t>(count) * elementSize;
    if (elementSize != 0 && product / elementSize != count) return 0xFFFFFFFFu;
    return product > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::size_t>(product);
}

void runInitialisers(const Initialiser* first, const Initialiser* end) {
    for (; first < end; ++first)
        if (*first) (*first)();
}

}  // namespace vexa
