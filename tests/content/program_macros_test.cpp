// Program texts whose macros would expand past what a compiler can hold are refused before
// any compiler sees them; ordinary macros and the shipped programs pass.
#include <gtest/gtest.h>

#include <string>

#include "content/program_macros.h"
#include "shaders/programs.h"

namespace vexa::test {
namespace {

// N macros, each calling the one before twice: 2^N tokens from a few lines.
std::string doubling(int n, bool functionLike) {
    std::string text = functionLike ? "#define D0(x) x x\n" : "#define D0 x x\n";
    for (int i = 1; i < n; ++i) {
        const std::string previous = "D" + std::to_string(i - 1);
        text += "#define D" + std::to_string(i) +
                (functionLike ? "(x) " + previous + "(" + previous + "(x))\n" : " " + previous + " " + previous + "\n");
    }
    return text;
}

TEST(ProgramMacros, ExpansionsPastTheLimitAreRefusedWithTheMacro) {
    const struct {
        const char* what;
        std::string text;
        const char* message;  // empty: accepted
    } cases[] = {
        {"a few macros as programs use them",
         "#define SQR(x) ((x) * (x))\n#define TAPS 8\nfloat f(float v) { return SQR(SQR(v)) * TAPS; }\n", ""},
        {"object-like, 2^19 tokens", doubling(20, false), ""},
        {"object-like, 2^21 tokens", doubling(22, false), "line 21: macro 'D20' expands to more than 1048576 tokens"},
        {"function-like, each a square of the one before", doubling(6, true), "line 6: macro 'D5' expands"},
        // A is 4 tokens only when its continued line is read with it: E is then just past the limit.
        {"a definition over continued lines",
         "#define A x \\\n x x x\n#define B A A A A A A A A A A A A A A A A\n#define C B B B B B B B B B B B B B B B B\n"
         "#define E" +
             [] {
                 std::string c;
                 for (int i = 0; i < 1025; ++i) c += " C";
                 return c;
             }() +
             "\n",
         "line 5: macro 'E' expands"},
        {"a small macro called inside itself at length",
         "#define F(x) (x x)\n" + std::string(30 * 2, ' ') +
             [] {
                 std::string calls;
                 for (int i = 0; i < 30; ++i) calls += "F(";
                 return calls + "1" + std::string(30, ')') + "\n";
             }(),
         "the text expands to more than 1048576 tokens"},
        {"calls nested past counting",
         "#define F(x) x\n" + std::string(100000, '(') + "F(" +
             [] {
                 std::string calls;
                 for (int i = 0; i < 1000; ++i) calls += "F(";
                 return calls;
             }() +
             "1\n",
         "nests too deep to count"},
        {"a macro of 300 parameters",
         "#define F(" +
             [] {
                 std::string parameters = "p0";
                 for (int i = 1; i < 300; ++i) parameters += ",p" + std::to_string(i);
                 return parameters;
             }() +
             ") p299\n",
         "line 1: macro 'F' has more than 256 parameters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = macroExpansionError(c.text);
        if (*c.message == 0) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
    for (const shaders::ProgramRow& row : shaders::programs())
        EXPECT_EQ(macroExpansionError(row.text()), "") << row.name;
}

}  // namespace
}  // namespace vexa::test
