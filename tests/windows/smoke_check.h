#pragma once
// The one-line checks of the smoke programs: "ok   <what>" or "FAIL <what>", and an exit
// status of 1 when any check failed.
#include <cstdio>

namespace vexa::smoke {

inline int failures = 0;

inline bool check(bool held, const char* what) {
    std::printf("%s %s\n", held ? "ok  " : "FAIL", what);
    if (!held) ++failures;
    return held;
}

inline int exitStatus() {
    std::printf(failures == 0 ? "all checks held\n" : "%d check(s) failed\n", failures);
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}

// FNV-1a, 64 bits: the checksum the script computes over the same bytes on Linux.
inline unsigned long long fnv1a(const void* data, std::size_t bytes, unsigned long long hash = 0xcbf29ce484222325ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 0x100000001b3ull;
    return hash;
}

}  // namespace vexa::smoke
