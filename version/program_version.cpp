/*
 * Prints the version when it is the first argument, and turns lost standard output into a failing
 * exit code.
 */
#include "version/program_version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vexa {

bool printVersionIfAsked(int argc, const char* const* argv, const char* program) {
    if (argc < 2 || std::strcmp(argv[1], "--version") != 0) return false;
    std::printf("%s %s\n", program, versionText());
    return true;
}

int exitAfterPrinting(const char* program) {
    // Buffered text may fail only when flushed; ferror also catches a write that failed earlier.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program, std::strerror(errno));
    return 1;
}

}  // namespace vexa
