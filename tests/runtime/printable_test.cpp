// Text from input as messages show it: escaped, and quoted tokens cut short.
#include <gtest/gtest.h>

#include <string>

#include "runtime/printable.h"

namespace vexa {
namespace {

TEST(Printable, ControlCharactersAndBrokenUtf8AreEscaped) {
    EXPECT_EQ(printable(std::string("a\0b\x1b[2J\x7f", 8)), "a\\x00b\\x1B[2J\\x7F");
    EXPECT_EQ(printable("caf\xC3\xA9 \xC3"), "caf\xC3\xA9 \\xC3");
}

TEST(Printable, QuotedTokensAreCutWithTheCutShown) {
    struct Case {
        std::string text;
        std::size_t shown;
        std::string expected;
    };
    const Case cases[] = {
        {"tempo", 40, "'tempo'"},
        {std::string(40, '7'), 40, "'" + std::string(40, '7') + "'"},
        {std::string(1000000, '7'), 40, "'" + std::string(40, '7') + "...' (999960 more bytes)"},
        {std::string("1\0", 2), 40, "'1\\x00'"},      // a zero byte ends nothing
        {"ab\xC3\xA9", 3, "'ab...' (2 more bytes)"},  // never inside a character
        {std::string("\x1b\x1b\x1b\x1b", 4) + "x", 2, "'\\x1B\\x1B...' (3 more bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(quoted(c.text, c.shown), c.expected) << c.text.size();
}

}  // namespace
}  // namespace vexa
