#pragma once
// The instruction sets the synthesizer's inner loops are compiled for, one of which is chosen
// at run time from what the processor supports (no compile-time -march, no ifunc: the same
// dispatch works in the Windows build). Every path gives the same bits: the same operations in
// the same order, no fused multiply-adds.
#include <optional>
#include <string_view>

namespace vexa::synth {

enum class VectorPath { sse2, avx2 };
constexpr VectorPath kVectorPaths[] = {VectorPath::sse2, VectorPath::avx2};
constexpr int kVectorPathCount = 2;

bool vectorPathSupported(VectorPath path);
// The widest supported path: the default.
VectorPath bestVectorPath();
// The path in use, for the whole process.
VectorPath vectorPath();
// Switches every renderer of the process to `path`; false (and no change) when the processor
// lacks it. For tests, benchmarks and the tools' comparison runs; not to be called while a
// render is running on another thread.
bool selectVectorPath(VectorPath path);

std::string_view vectorPathName(VectorPath path);
std::optional<VectorPath> parseVectorPath(std::string_view name);

}  // namespace vexa::synth
