/*
 * Turns option text into a bounded number. readNumber parses it and returns a refusal as text, and
 * decimalFrom hands that result to CLI11, where an empty string means the option is accepted.
 */
#include "tools/common/number_option.h"

#include <cstdlib>

#include "runtime/printable.h"

namespace vexa::tools {

std::string readNumber(const std::string& text, std::uint32_t min, std::uint32_t max, std::uint32_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return quoted(text, 24) + " is not a number";
    const std::size_t lead = text.find_first_not_of('0');
    // Ten significant digits always fit strtoull, so only longer texts are forced out of range.
    // Leading zeros are not counted: 00000000000007 is still 7.
    const bool huge = lead != std::string::npos && text.size() - lead > 10;
    const unsigned long long number = huge ? ~0ull : std::strtoull(text.c_str(), nullptr, 10);
    if (number < min || number > max)
        return quoted(text, 24) + " is not from " + std::to_string(min) + " to " + std::to_string(max);
    value = static_cast<std::uint32_t>(number);
    return "";
}

CLI::Validator decimalFrom(std::uint32_t min, std::uint32_t max) {
    return CLI::Validator(
        [min, max](std::string& text) {
            std::uint32_t value = 0;
            return readNumber(text, min, max, value);
        },
        std::to_string(min) + ".." + std::to_string(max));
}

}  // namespace vexa::tools
