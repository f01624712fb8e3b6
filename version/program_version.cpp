#include "version/program_version.h"

#include <cstdio>
#include <cstring>

namespace vexa {

bool printVersionIfAsked(int argc, const char* const* argv, const char* program) {
    if (argc < 2 || std::strcmp(argv[1], "--version") != 0) return false;
    std::printf("%s %s\n", program, versionText());
    return true;
}

}  // namespace vexa
