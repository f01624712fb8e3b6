/*
 * Turns phases, increments and levels into stereo samples for one batch. The dispatcher at the
 * bottom hands the batch to a vector path; the two-lane path here runs one oscillator at a time
 * over all copies, adding into batch.sum, and combine() then folds the copies into left and right.
 * Two or more noise oscillators go through a slower nested loop instead, because the order of
 * random draws must hold. Phases advance even for silent oscillators, so each path leaves the same
 * state for the next batch.
 */
#include "synth/devices/unison_oscillators.h"

#include "synth/devices/unison_kernels.h"
#include "synth/devices/unison_vector_math.h"
#include "synth/vector_path.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace vexa::synth {

namespace {

using V2d = Lanes<2>::D;
using V2f = Lanes<2>::F;

}  // namespace

// The range test is negated so that a NaN fails it and goes to std::sin, as do phases outside the
// kernel's range. Both lanes carry the same x and only lane 0 is used.
float sineAsFloat(double x) {
    if (!(x > -kSineRange && x < kSineRange)) return static_cast<float>(std::sin(x));
    const V2d value = sineKernel<2>(V2d{x, x});
    return certifiedSine(x, value[0]);
}

float periodicShape(int wave, double x) {
    switch (wave) {
    // The phase is narrowed to float before the multiplications, which then run in double. Both
    // roundings are part of the exact result, so the order of the casts matters.
    case 1: return static_cast<float>(std::sin(static_cast<double>(static_cast<float>(x)) * 3.14 * 2.0));
    case 2: return static_cast<float>((x - floorScalar(x)) - 0.5);
    // Only the floor sees the phase rounded to float. For x = 0.99999999 the float is 1, the floor
    // is 1 and the difference is slightly negative, so the result is +1, where an unrounded floor
    // would give -1.
    case 3: return x - floorScalar(static_cast<double>(static_cast<float>(x))) < 0.5 ? 1.0f : -1.0f;
    case 5: return triangle(x);
    default: return 0.0f;  // 0 is silence; values above 5 are too
    }
}

float oscillatorShape(int wave, double x, SynthEnvironment& env) {
    // A draw of 0 maps to -1 and 32767 maps to +1. The phase is ignored, but each call consumes
    // one draw, so the number and order of calls matter.
    if (wave == 4) return static_cast<float>(env.synthRandom() / 16383.5 - 1.0);
    return periodicShape(wave, x);
}

// ---- batches ----

namespace {


// kPairs pairs of copies of one oscillator over `frames` frames, starting at copy 0 of the
// arrays given. Only the first `valid` copies store their phases (the last pair may hold a
// spare copy past the count, computed but not kept).
template <bool first, int kPairs, class Shape>
void groupBatch(Shape shape, float level, double* phase, const double* offset, const double* increment, int frames,
                float* const* sums, int valid) {
    V2d x[kPairs], d[kPairs];
    for (int p = 0; p < kPairs; ++p) {
        x[p] = loadVector<V2d>(phase + 2 * p);
        d[p] = loadVector<V2d>(offset + 2 * p);
    }
    for (int n = 0; n < frames; ++n) {
        const V2d inc = {increment[n], increment[n]};
        for (int p = 0; p < kPairs; ++p) {
            const V2f v = shape(x[p]);
            const float a = level * v[0];
            const float b = level * v[1];
            float* s0 = sums[2 * p];
            float* s1 = sums[2 * p + 1];
            // The first sounding oscillator overwrites the sums, so leftovers of the previous
            // batch need no clearing. Later ones add to them.
            if constexpr (first) {
                s0[n] = a;
                s1[n] = b;
            } else {
                s0[n] = a + s0[n];
                s1[n] = b + s1[n];
            }
            // The increment and offset are added together before the phase. Another grouping would
            // round differently from advanceOnly and interleavedBatch.
            x[p] = x[p] + (inc + d[p]);
        }
    }
    for (int k = 0; k < valid; ++k) phase[k] = x[k / 2][k % 2];
}

// Turns the run-time flag into a template argument, which keeps the overwrite-or-add choice out of
// the inner loop.
template <int kPairs, class Shape>
void groupBatch(Shape shape, bool first, float level, double* phase, const double* offset, const double* increment,
                int frames, float* const* sums, int valid) {
    if (first)
        groupBatch<true, kPairs>(shape, level, phase, offset, increment, frames, sums, valid);
    else
        groupBatch<false, kPairs>(shape, level, phase, offset, increment, frames, sums, valid);
}

// The copies in groups of four (two pairs side by side for more independent work per frame),
// then a last pair. A group whose phases could leave the shape's fast range in this batch
// uses the one-copy shapes.
template <class Shape>
void oscillatorBatch(Shape shape, float level, bool first, double* phase, const double* offset, const float* increment,
                     int u, int frames, UnisonBatch& batch) {
    double inc[kUnisonBatch];
    double step = 0.0;  // the largest step, to bound how far a phase can get in this batch
    for (int n = 0; n < frames; ++n) {
        inc[n] = increment[n];
        step = larger(step, std::fabs(inc[n]));
    }
    // Rounds an odd count up to whole pairs: 5 copies give 6, run as a group of four and a pair of
    // which one copy is valid. Phase and offset must therefore be readable one entry past an odd
    // count.
    const int padded = (u + 1) & ~1;
    for (int i = 0; i < padded;) {
        const int width = padded - i >= 4 ? 4 : 2;
        double reach = 0.0;
        for (int k = i; k < i + width; ++k)
            reach = larger(reach, std::fabs(phase[k]) + frames * (step + std::fabs(offset[k])));
        // The mask only keeps the indices inside the array. For a last pair at i = 30, entries 2
        // and 3 wrap to copies 0 and 1, but a group of width 2 never touches them.
        float* sums[4] = {batch.sum[i], batch.sum[i + 1], batch.sum[(i + 2) & 31], batch.sum[(i + 3) & 31]};
        const int valid = u - i < width ? u - i : width;
        const bool fast = reach < Shape::kPhaseLimit;
        if (width == 4) {
            if (fast) [[likely]]
                groupBatch<2>(shape, first, level, phase + i, offset + i, inc, frames, sums, valid);
            else
                groupBatch<2>(ScalarLanes<2, Shape::kWave>{}, first, level, phase + i, offset + i, inc, frames, sums,
                              valid);
        } else {
            if (fast) [[likely]]
                groupBatch<1>(shape, first, level, phase + i, offset + i, inc, frames, sums, valid);
            else
                groupBatch<1>(ScalarLanes<2, Shape::kWave>{}, first, level, phase + i, offset + i, inc, frames, sums,
                              valid);
        }
        i += width;
    }
}

}  // namespace

namespace unison_kernels {

// Frame by frame across the copies: the copies' additions are independent of each other.
void advanceOnly(double* phase, const double* offset, const float* increment, int u, int frames) {
    for (int n = 0; n < frames; ++n) {
        const double inc = increment[n];
        for (int i = 0; i < u; ++i) phase[i] += inc + offset[i];
    }
}

namespace {

void noiseBatch(float level, bool first, double* phase, const double* offset, const float* increment, int u, int frames,
                SynthEnvironment& env, UnisonBatch& batch) {
    for (int n = 0; n < frames; ++n)
        for (int i = 0; i < u; ++i) {
            // One draw per copy within each frame is the required order only while this is the
            // sole noise oscillator.
            const float a = level * oscillatorShape(4, 0.0, env);
            batch.sum[i][n] = first ? a : a + batch.sum[i][n];
        }
    advanceOnly(phase, offset, increment, u, frames);
}

}  // namespace

void interleavedBatch(const UnisonMix& mix, UnisonPhases& phases, int frames, SynthEnvironment& env,
                      UnisonBatch& batch) {
    for (int n = 0; n < frames; ++n)
        for (int i = 0; i < mix.unison; ++i) {
            float o[kUnisonOscillators];
            for (int j = 0; j < kUnisonOscillators; ++j) {
                o[j] = mix.level[j] * oscillatorShape(mix.wave[j], phases[j][i], env);
                phases[j][i] += static_cast<double>(batch.increment[j][n]) + mix.detuneOffset[i];
            }
            // Same grouping as adding the oscillators one after another: o[0], then o[1] + o[0],
            // then o[2] on top. Changing it could change the last bits.
            batch.sum[i][n] = o[2] + (o[1] + o[0]);
        }
}

void combine(const UnisonMix& mix, int frames, UnisonBatch& batch) {
    typedef float V4f __attribute__((vector_size(16)));
    // Rounds up to whole vectors: 5 frames process 8 slots. The extra slots hold leftovers and
    // their output has no meaning; a full batch of 64 is a multiple of 4, so nothing runs past the
    // arrays.
    const int quads = (frames + 3) / 4;
    V4f left[kUnisonBatch / 4], right[kUnisonBatch / 4];
    for (int q = 0; q < quads; ++q) left[q] = right[q] = V4f{0, 0, 0, 0};
    for (int i = 0; i < mix.unison; ++i) {
        const float wl = mix.weightLeft[i];
        const float wr = mix.weightRight[i];
        for (int q = 0; q < quads; ++q) {
            V4f sum;
            std::memcpy(&sum, batch.sum[i] + 4 * q, sizeof sum);
            // Division by three, weighting and the later division by the copy count stay separate
            // steps, in the order combineDense uses, so both paths round alike.
            const V4f v = sum / 3.0f;
            left[q] += v * wl;
            right[q] += v * wr;
        }
    }
    const float u = static_cast<float>(mix.unison);
    for (int q = 0; q < quads; ++q) {
        const V4f l = left[q] / u;
        const V4f r = right[q] / u;
        std::memcpy(batch.left + 4 * q, &l, sizeof l);
        std::memcpy(batch.right + 4 * q, &r, sizeof r);
    }
}

void mixSse2(const UnisonMix& mix, UnisonPhases& phases, int frames, SynthEnvironment& env, UnisonBatch& batch) {
    const int u = mix.unison;
    const int noiseCount = (mix.wave[0] == 4) + (mix.wave[1] == 4) + (mix.wave[2] == 4);
    // With two noise oscillators, copy 0 needs draws 1 and 2 of a frame. One oscillator at a time
    // would take a whole batch of draws for the first before the second got any.
    if (noiseCount >= 2) {
        interleavedBatch(mix, phases, frames, env, batch);
    } else {
        // One oscillator at a time. A silent oscillator adds nothing (its +0 cannot change a
        // sum that starts from +0) but its phases still advance.
        bool first = true;
        for (int j = 0; j < kUnisonOscillators; ++j) {
            double* ph = phases[j].data();
            const float* inc = batch.increment[j];
            const float level = mix.level[j];
            switch (mix.wave[j]) {
            case 1: oscillatorBatch(SineLanes<2>{}, level, first, ph, mix.detuneOffset, inc, u, frames, batch); break;
            case 2: oscillatorBatch(SawLanes<2>{}, level, first, ph, mix.detuneOffset, inc, u, frames, batch); break;
            case 3: oscillatorBatch(SquareLanes<2>{}, level, first, ph, mix.detuneOffset, inc, u, frames, batch); break;
            case 4: noiseBatch(level, first, ph, mix.detuneOffset, inc, u, frames, env, batch); break;
            case 5:
                oscillatorBatch(TriangleLanes<2>{}, level, first, ph, mix.detuneOffset, inc, u, frames, batch);
                break;
            // The continue skips the clearing of first, so the next sounding oscillator still
            // overwrites the sums.
            default: advanceOnly(ph, mix.detuneOffset, inc, u, frames); continue;
            }
            first = false;
        }
        // With all three silent nothing has written the sums, yet combine reads them, so they are
        // zeroed here.
        if (first)
            for (int i = 0; i < u; ++i)
                for (int n = 0; n < frames; ++n) batch.sum[i][n] = 0.0f;
    }
    combine(mix, frames, batch);
}

}  // namespace unison_kernels

void mixUnisonBatch(const UnisonMix& mix, UnisonPhases& phases, int frames, SynthEnvironment& env, UnisonBatch& batch) {
    using Mix = void (*)(const UnisonMix&, UnisonPhases&, int, SynthEnvironment&, UnisonBatch&);
    // Indexed by the numeric value of vectorPath(), so the entries must stay in the order of that
    // enumeration, with one for each path.
    static constexpr Mix kMix[kVectorPathCount] = {unison_kernels::mixSse2, unison_kernels::mixAvx2};
    kMix[static_cast<int>(vectorPath())](mix, phases, frames, env, batch);
}

}  // namespace vexa::synth
