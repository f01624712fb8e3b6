#pragma once
// How the tools report failures: one line on stderr and an exit code, 2 for bad input
// (a wrong flag, a malformed file) and 1 for a failure at run time.
#include <stdexcept>
#include <string>
#include <string_view>

namespace vexa::tools {

constexpr int kExitBadInput = 2;
constexpr int kExitFailure = 1;

class ToolError : public std::runtime_error {
public:
    ToolError(int exitCode, const std::string& message, bool located = false)
        : std::runtime_error(message), exitCode_(exitCode), located_(located) {}
    int exitCode() const { return exitCode_; }
    // The message starts with its own location (FILE:LINE:COL:), as a compiler's does, and is
    // printed without the program's name in front.
    bool located() const { return located_; }

private:
    int exitCode_;
    bool located_;
};

inline ToolError badInput(const std::string& message) { return ToolError(kExitBadInput, message); }
inline ToolError badInputAt(const std::string& location, const std::string& message) {
    return ToolError(kExitBadInput, location + ": " + message, true);
}
inline ToolError failure(const std::string& message) { return ToolError(kExitFailure, message); }

// `text` safe to print on a terminal: control characters (ESC, \v, \f, ..., DEL and the C1
// range) and bytes that are not UTF-8 become \xNN, so a crafted file name or source line
// cannot rewrite the terminal. Printable ASCII and UTF-8 text pass unchanged.
std::string printable(std::string_view text);

// Prints "PROGRAM: message" (only the message when `program` is null), made printable, as
// one line on stderr.
void printError(const char* program, std::string_view message);

}  // namespace vexa::tools
