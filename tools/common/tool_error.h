#pragma once
// How the tools report failures: one line on stderr and an exit code, 2 for bad input
// (a wrong flag, a malformed file) and 1 for a failure at run time.
#include <stdexcept>
#include <string>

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

}  // namespace vexa::tools
