#pragma once
// Numbers on the tools' command lines are plain decimal digits: no sign, no spaces, no hex,
// no exponent, so that what a script passes is what the tool reads.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

namespace vexa::tools {

// "'TEXT' is not a number" or "'TEXT' is not from MIN to MAX" when `text` is not all digits for
// a value in [min, max]; "" and `value` set otherwise.
std::string readNumber(const std::string& text, std::uint32_t min, std::uint32_t max, std::uint32_t& value);

// A check for an integer option: refuses what readNumber refuses, before CLI11 converts the
// text (which would take 0x10 as hex and say "not in range" for 1e3).
CLI::Validator decimalFrom(std::uint32_t min, std::uint32_t max);

}  // namespace vexa::tools
