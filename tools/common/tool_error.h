#pragma once
// How the tools report failures: one line on stderr and an exit code, 2 for bad input
// (a wrong flag, a malformed file) and 1 for a failure at run time.
#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/printable.h"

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

using vexa::printable;  // runtime/printable.h

// Prints "PROGRAM: message" (only the message when `program` is null), made printable, as
// one line on stderr.
void printError(const char* program, std::string_view message);

}  // namespace vexa::tools
