/*
 * Writes an error to stderr as a single line, made printable first, with the program's name in
 * front when one is given.
 */
#include "tools/common/tool_error.h"

#include <cstdio>

namespace vexa::tools {

void printError(const char* program, std::string_view message) {
    const std::string line = printable(message);
    if (program)
        std::fprintf(stderr, "%s: %s\n", program, line.c_str());
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace vexa::tools
