// The oscillator bank's batch for processors with AVX2 (this file alone is compiled with
// -mavx2, without FMA). The copies of an oscillator are laid out frame by frame, so the
// shapes run four phases at a time whatever the copy count (five copies fill 5 x 32 lanes,
// not 8 x 32). Each phase, shape value and sum is computed by the same operations as in the
// two-lane path, so the bits are the same.
#include "synth/devices/unison_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include "synth/devices/unison_vector_math.h"

namespace vexa::synth::unison_kernels {

namespace {

using V4d = Lanes<4>::D;
using V4f = Lanes<4>::F;
constexpr int kFrames = UnisonBatch::kDenseFrames;

// The phase each copy of each oscillator reads at each frame, into dense[j] (frame n, copy i
// at n x u + i), and the phases after these frames back into `phases`. G registers of four
// copies per oscillator, all three oscillators side by side (their additions chain from frame
// to frame; side by side the chains overlap). A register's lanes past the last copy spill
// into the next frame's slots, which that frame then overwrites; the last frame's spill lands
// in the 4 spare entries, which are cleared.
template <int G>
void densePhases(UnisonPhases& phases, const double* offset, const double (*inc)[kFrames], int u, int frames,
                 double (*dense)[UnisonBatch::kDenseSize]) {
    V4d x[kUnisonOscillators][G], d[G];
    for (int g = 0; g < G; ++g) {
        d[g] = loadVector<V4d>(offset + 4 * g);
        for (int j = 0; j < kUnisonOscillators; ++j) x[j][g] = loadVector<V4d>(phases[j].data() + 4 * g);
    }
    for (int n = 0; n < frames; ++n)
        for (int j = 0; j < kUnisonOscillators; ++j) {
            const V4d step = V4d{} + inc[j][n];
            double* row = dense[j] + n * u;
            for (int g = 0; g < G; ++g) {
                std::memcpy(row + 4 * g, &x[j][g], sizeof x[j][g]);
                x[j][g] = x[j][g] + (step + d[g]);
            }
        }
    for (int j = 0; j < kUnisonOscillators; ++j) {
        for (int k = 0; k < 4; ++k) dense[j][frames * u + k] = 0.0;
        for (int k = 0; k < u; ++k) phases[j][k] = x[j][k / 4][k % 4];
    }
}

void densePhases(UnisonPhases& phases, const double* offset, const double (*inc)[kFrames], int u, int frames,
                 double (*dense)[UnisonBatch::kDenseSize]) {
    switch ((u + 3) / 4) {
    case 1: densePhases<1>(phases, offset, inc, u, frames, dense); break;
    case 2: densePhases<2>(phases, offset, inc, u, frames, dense); break;
    case 3: densePhases<3>(phases, offset, inc, u, frames, dense); break;
    case 4: densePhases<4>(phases, offset, inc, u, frames, dense); break;
    case 5: densePhases<5>(phases, offset, inc, u, frames, dense); break;
    case 6: densePhases<6>(phases, offset, inc, u, frames, dense); break;
    case 7: densePhases<7>(phases, offset, inc, u, frames, dense); break;
    default: densePhases<8>(phases, offset, inc, u, frames, dense); break;
    }
}

template <bool first, class Shape>
void denseShape(Shape shape, float level, const double* dense, int count, float* sum) {
    for (int k = 0; k < count; k += 4) {
        const V4f a = level * shape(loadVector<V4d>(dense + k));
        if constexpr (first) {
            std::memcpy(sum + k, &a, sizeof a);
        } else {
            V4f s;
            std::memcpy(&s, sum + k, sizeof s);
            const V4f t = a + s;
            std::memcpy(sum + k, &t, sizeof t);
        }
    }
}

// One oscillator's shapes over the dense phases; beyond the shape's fast range (judged from
// the phases before these frames and the largest step) the one-copy shapes.
template <class Shape>
void shapes(Shape shape, float level, bool first, bool fast, const double* dense, int count, float* sum) {
    if (fast) [[likely]] {
        if (first)
            denseShape<true>(shape, level, dense, count, sum);
        else
            denseShape<false>(shape, level, dense, count, sum);
        return;
    }
    const ScalarLanes<4, Shape::kWave> scalar;
    if (first)
        denseShape<true>(scalar, level, dense, count, sum);
    else
        denseShape<false>(scalar, level, dense, count, sum);
}

// The copies of these frames mixed to batch.left / batch.right straight from the dense sums
// (null: every sum is 0), four frames at a time: the arithmetic of combine(), copy by copy.
void combineDense(const UnisonMix& mix, const float* sum, int start, int frames, UnisonBatch& batch) {
    const int u = mix.unison;
    const float count = static_cast<float>(u);
    for (int n = 0; n < frames; n += 4) {
        V4f left = {0, 0, 0, 0}, right = {0, 0, 0, 0};
        for (int i = 0; i < u; ++i) {
            V4f s = {0, 0, 0, 0};
            if (sum) s = V4f{sum[n * u + i], sum[(n + 1) * u + i], sum[(n + 2) * u + i], sum[(n + 3) * u + i]};
            const V4f v = s / 3.0f;
            left += v * mix.weightLeft[i];
            right += v * mix.weightRight[i];
        }
        const V4f l = left / count;
        const V4f r = right / count;
        std::memcpy(batch.left + start + n, &l, sizeof l);
        std::memcpy(batch.right + start + n, &r, sizeof r);
    }
}

void mixFrames(const UnisonMix& mix, UnisonPhases& phases, int start, int frames, SynthEnvironment& env,
               UnisonBatch& batch) {
    const int u = mix.unison;
    const int count = frames * u;
    double inc[kUnisonOscillators][kFrames];
    bool fast[kUnisonOscillators];
    for (int j = 0; j < kUnisonOscillators; ++j) {
        // The largest step bounds how far a phase can get in these frames; a NaN anywhere
        // fails the range test.
        const float* increment = batch.increment[j] + start;
        for (int n = 0; n < frames; ++n) inc[j][n] = increment[n];
        // The largest |increment| four at a time (the maximum is exact, so the order of the
        // comparisons does not matter; NaNs never win one and clear `finite`).
        typedef int V4i __attribute__((vector_size(16)));
        V4f top = {0, 0, 0, 0};
        V4i bad = {0, 0, 0, 0};
        int n = 0;
        for (; n + 4 <= frames; n += 4) {
            V4f a;
            std::memcpy(&a, increment + n, sizeof a);
            const V4f m = reinterpret_cast<V4f>(reinterpret_cast<V4i>(a) & 0x7FFFFFFF);
            top = select(m > top, m, top);
            bad |= ~(m <= 3.4028235e38f);
        }
        float largest = 0.0f;
        bool finite = (bad[0] | bad[1] | bad[2] | bad[3]) == 0;
        for (int k = 0; k < 4; ++k) largest = top[k] > largest ? top[k] : largest;
        for (; n < frames; ++n) {
            const float m = std::fabs(increment[n]);
            largest = m > largest ? m : largest;
            finite &= m <= 3.4028235e38f;
        }
        const double step = largest;
        double reach = 0.0;
        for (int k = 0; k < u; ++k)
            reach = larger(reach, std::fabs(phases[j][k]) + frames * (step + std::fabs(mix.detuneOffset[k])));
        const double limit = mix.wave[j] == 1 ? SineLanes<4>::kPhaseLimit : kExactRange;
        fast[j] = finite && reach < limit;
    }
    densePhases(phases, mix.detuneOffset, inc, u, frames, batch.densePhase);

    // One oscillator at a time. A silent oscillator adds nothing (its +0 cannot change a sum
    // that starts from +0); the noise draws in frame-major order are the dense layout's order.
    float* sum = batch.denseSum;
    bool first = true;
    for (int j = 0; j < kUnisonOscillators; ++j) {
        const double* x = batch.densePhase[j];
        const float level = mix.level[j];
        switch (mix.wave[j]) {
        case 1: shapes(SineLanes<4>{}, level, first, fast[j], x, count, sum); break;
        case 2: shapes(SawLanes<4>{}, level, first, fast[j], x, count, sum); break;
        case 3: shapes(SquareLanes<4>{}, level, first, fast[j], x, count, sum); break;
        case 5: shapes(TriangleLanes<4>{}, level, first, fast[j], x, count, sum); break;
        case 4:
            for (int k = 0; k < count; ++k) {
                const float a = level * oscillatorShape(4, 0.0, env);
                sum[k] = first ? a : a + sum[k];
            }
            break;
        default: continue;
        }
        first = false;
    }
    combineDense(mix, first ? nullptr : sum, start, frames, batch);
}

}  // namespace

void mixAvx2(const UnisonMix& mix, UnisonPhases& phases, int frames, SynthEnvironment& env, UnisonBatch& batch) {
    const int noiseCount = (mix.wave[0] == 4) + (mix.wave[1] == 4) + (mix.wave[2] == 4);
    if (noiseCount >= 2) {
        interleavedBatch(mix, phases, frames, env, batch);
        combine(mix, frames, batch);
        return;
    }
    for (int start = 0; start < frames; start += kFrames)
        mixFrames(mix, phases, start, frames - start < kFrames ? frames - start : kFrames, env, batch);
}

}  // namespace vexa::synth::unison_kernels

#else  // no AVX2 on this architecture: the dispatch never selects this path

namespace vexa::synth::unison_kernels {
void mixAvx2(const UnisonMix& mix, UnisonPhases& phases, int frames, SynthEnvironment& env, UnisonBatch& batch) {
    mixSse2(mix, phases, frames, env, batch);
}
}  // namespace vexa::synth::unison_kernels

#endif
