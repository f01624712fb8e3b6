#pragma once
// A program text's macros sized before a compiler expands them. A few lines of #define, each
// calling the one before twice, expand to billions of tokens: the compiler's preprocessor
// would take all the memory of the machine. Each macro's expansion is counted as a linear
// function of its arguments' sizes (saturating), and the text as it would be expanded.
#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

constexpr std::uint64_t maxMacroTokens = std::uint64_t{1} << 20;  // hundreds of times a program's

// Empty, or why the text is refused ("line 6: macro 'A4' expands to more than 1048576 tokens").
std::string macroExpansionError(std::string_view text);

}  // namespace vexa
