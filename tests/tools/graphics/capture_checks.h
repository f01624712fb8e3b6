#pragma once
// What the tests of vexa-capture check before they run it.
#include <cstdlib>
#include <string>

#include "tests/tools/tool_runner.h"

namespace vexa::test {

inline bool haveProgram(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Capture needs the headless device; without it the program fails with exit code 1.
inline bool captureWorks(const testing::RunResult& r) {
    return !(r.exitCode == 1 && r.output.find("no graphics device") != std::string::npos);
}

}  // namespace vexa::test
