/*
 * Reads and changes the two denormal bits in the calling thread's SSE control register; without
 * SSE the mode is a constant 0 and setting it does nothing.
 */
#include "synth/float_mode.h"

#if defined(__SSE__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

namespace vexa::synth {

#if defined(__SSE__)
namespace {
constexpr std::uint32_t kFlushBits = _MM_FLUSH_ZERO_MASK | _MM_DENORMALS_ZERO_MASK;
}

std::uint32_t floatMode() { return _mm_getcsr() & kFlushBits; }

void setFloatMode(std::uint32_t mode) {
    const std::uint32_t now = _mm_getcsr();
    // Rounding mode, exception masks and sticky flags share this register and must survive; the
    // write is skipped when the two bits already match.
    if ((now & kFlushBits) != mode) _mm_setcsr((now & ~kFlushBits) | (mode & kFlushBits));
}

// Both bits are required: with just one of them set the answer is false.
bool flushesDenormals(std::uint32_t mode) { return mode == kFlushBits; }

void treatDenormalsAsZero() {
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);  // denormal inputs read as zero
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);          // and none are produced
}
#else
std::uint32_t floatMode() { return 0; }
void setFloatMode(std::uint32_t) {}
bool flushesDenormals(std::uint32_t) { return true; }  // nothing to hand on
void treatDenormalsAsZero() {}
#endif

}  // namespace vexa::synth
