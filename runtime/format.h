#pragma once
// A minimal formatted print: %s %d %u %x %X %c %%, flags '-' and '0', a decimal width.
// No precision or length modifiers; an unknown conversion prints nothing.
#include <cstdarg>
#include <cstddef>

namespace vexa {

// Writes into `out` (at most `capacity` bytes including the terminating zero) and returns
// the number of characters written without the zero.
int formatText(char* out, std::size_t capacity, const char* format, ...);
int formatTextList(char* out, std::size_t capacity, const char* format, va_list args);

}  // namespace vexa
