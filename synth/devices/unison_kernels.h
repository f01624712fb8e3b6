#pragma once
// The oscillator bank's batch, one version per vector path (synth/vector_path.h), and the
// pieces the versions share. mixUnisonBatch picks the version of the path in use.
#include "synth/devices/unison_oscillators.h"

namespace vexa::synth::unison_kernels {

// Two doubles per register: copies in pairs, frame by frame.
void mixSse2(const UnisonMix& mix, UnisonPhases& phases, int frames, SynthEnvironment& env, UnisonBatch& batch);
// Four doubles per register: every copy's phases of the batch first, then the shapes over all
// of them in a row, four at a time whatever the copy count.
void mixAvx2(const UnisonMix& mix, UnisonPhases& phases, int frames, SynthEnvironment& env, UnisonBatch& batch);

// Shared, compiled for the baseline instruction set.
// More than one noise oscillator: the draws interleave copy by copy, so frame by frame.
void interleavedBatch(const UnisonMix& mix, UnisonPhases& phases, int frames, SynthEnvironment& env,
                      UnisonBatch& batch);
// The phases of an oscillator that evaluates nothing (silent or noise) move on alike.
void advanceOnly(double* phase, const double* offset, const float* increment, int u, int frames);
// batch.sum mixed to batch.left / batch.right.
void combine(const UnisonMix& mix, int frames, UnisonBatch& batch);

}  // namespace vexa::synth::unison_kernels
