#pragma once
// Text from outside the program (file names, options, song sources) made safe to print on a
// terminal: control characters (ESC, \v, \f, ..., DEL and the C1 range) and bytes that are not
// UTF-8 become \xNN, so a crafted name cannot rewrite the terminal. Printable ASCII and UTF-8
// text pass unchanged.
#include <string>
#include <string_view>

namespace vexa {

std::string printable(std::string_view text);

// A token from input as a message quotes it: 'text', made printable, and cut after `shown`
// bytes (at a character boundary) with the cut shown: '123456...' (999994 more bytes). Every
// message that quotes input goes through here, so a huge token never makes a huge line.
std::string quoted(std::string_view text, std::size_t shown = 40);

// Text from outside quoted as a whole (a compiler's message about input): made printable and
// cut after `shown` bytes the same way, without quotes: 'text... (999994 more bytes)'.
std::string shortened(std::string_view text, std::size_t shown = 200);

}  // namespace vexa
