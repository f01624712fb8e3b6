#pragma once
// Zero-filled allocation. Every object the program creates starts with all of its
// unwritten fields at zero; constructors and the geometry builders rely on it.
#include <cstddef>
#include <cstdint>

namespace vexa {

// Zero-filled block of `bytes`; null when the request cannot be met.
void* allocate(std::size_t bytes);
void deallocate(void* block);

// count x size, saturated: a product that does not fit in 32 bits asks for the largest
// 32-bit size, which the allocator refuses.
std::size_t arrayBytes(std::size_t count, std::size_t elementSize);

// Calls each non-null entry of [first, end) in order.
using Initialiser = void (*)();
void runInitialisers(const Initialiser* first, const Initialiser* end);

}  // namespace vexa
