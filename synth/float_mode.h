#pragma once
// The part of a thread's floating-point mode that can change the synthesizer's bits: whether
// the vector unit flushes denormals to zero. A reverb turns flushing on for the thread it
// renders on, and it stays on there, so on one thread every device rendered after the first
// reverb flushes. A render spread over several threads gives each of them the mode the
// rendering thread has (see BlockPlan).
#include <cstdint>

namespace vexa::synth {

// The calling thread's mode (0 where the processor has no such modes).
std::uint32_t floatMode();
// Sets the calling thread's mode to `mode`, a value floatMode gave.
void setFloatMode(std::uint32_t mode);
// True when `mode` flushes denormal inputs and results to zero.
bool flushesDenormals(std::uint32_t mode);

// Makes the calling thread's vector unit treat denormals as zero, as inputs (DAZ) and as
// results (FTZ), where it has those modes (SSE). The setting stays on afterwards.
void treatDenormalsAsZero();

}  // namespace vexa::synth
