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
    ToolError(int exitCode, const std::string& message) : std::runtime_error(message), exitCode_(exitCode) {}
    int exitCode() const { return exitCode_; }

private:
    int exitCode_;
};

inline ToolError badInput(const std::string& message) { return ToolError(kExitBadInput, message); }
inline ToolError failure(const std::string& message) { return ToolError(kExitFailure, message); }

}  // namespace vexa::tools
