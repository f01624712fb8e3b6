/*
 * Keeps one process-wide choice of instruction set, which starts at the best supported path on
 * first use and changes only through selectVectorPath.
 */
#include "synth/vector_path.h"

#include <atomic>

namespace vexa::synth {

namespace {

bool detectAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");  // also checks that the system saves the wide registers
#else
    return false;
#endif
}

std::atomic<int>& selected() {
    // A function-local static is initialised once, even when several threads arrive together.
    static std::atomic<int> path{static_cast<int>(bestVectorPath())};
    return path;
}

}  // namespace

bool vectorPathSupported(VectorPath path) {
    // The processor is queried on the first call only.
    static const bool avx2 = detectAvx2();
    return path == VectorPath::sse2 || (path == VectorPath::avx2 && avx2);
}

VectorPath bestVectorPath() { return vectorPathSupported(VectorPath::avx2) ? VectorPath::avx2 : VectorPath::sse2; }

// Relaxed order is enough to read the choice itself, but it orders no other memory between
// threads.
VectorPath vectorPath() { return static_cast<VectorPath>(selected().load(std::memory_order_relaxed)); }

bool selectVectorPath(VectorPath path) {
    if (!vectorPathSupported(path)) return false;
    selected().store(static_cast<int>(path), std::memory_order_relaxed);
    return true;
}

std::string_view vectorPathName(VectorPath path) { return path == VectorPath::avx2 ? "avx2" : "sse2"; }

std::optional<VectorPath> parseVectorPath(std::string_view name) {
    for (VectorPath p : kVectorPaths)
        if (vectorPathName(p) == name) return p;
    // Matching is exact, so "AVX2" gives nothing.
    return std::nullopt;
}

}  // namespace vexa::synth
