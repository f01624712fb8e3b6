#include "synth/devices/unison_oscillators.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace vexa::synth {

namespace {

// Two-lane vectors (the compiler's vector extension: SSE2 on x86-64, plain code elsewhere).
typedef double V2d __attribute__((vector_size(16)));
typedef long long V2l __attribute__((vector_size(16)));
typedef float V2f __attribute__((vector_size(8)));
typedef int V2i __attribute__((vector_size(8)));

constexpr double kRound = 6755399441055744.0;  // 1.5 * 2^52: x + kRound - kRound rounds x to an integer
constexpr double kExactRange = 1.0e15;         // |x| below this: the rounding trick is exact

inline V2d load2(const double* p) {
    V2d v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline V2d select(V2l mask, V2d a, V2d b) {
    return reinterpret_cast<V2d>((reinterpret_cast<V2l>(a) & mask) | (reinterpret_cast<V2l>(b) & ~mask));
}

// floor, exact for |x| < kExactRange: round to nearest, step down where that went up.
inline V2d floor2(V2d x) {
    const V2d t = (x + kRound) - kRound;
    const V2d one = {1.0, 1.0};
    return t - select(t > x, one, V2d{0.0, 0.0});
}

inline double floorScalar(double x) {
    if (!(x > -kExactRange && x < kExactRange)) return std::floor(x);
    const double t = (x + kRound) - kRound;
    return t > x ? t - 1.0 : t;
}

// The phase rounded to single precision, as a double.
inline V2d toSingle2(V2d x) { return __builtin_convertvector(__builtin_convertvector(x, V2f), V2d); }

// sin of two arguments in double precision for |x| < kSineRange: x = n pi + r with a
// two-part pi (n times its 33-bit head is exact for these n), |r| <= pi / 2, sin x = (-1)^n sin r, and sin r
// from its Taylor series to r^19 (the first omitted term is below 3e-16 there). Absolute
// error below 6e-16.
constexpr double kSineRange = 3.2e6;  // |n| < 2^20

inline V2d sineKernel2(V2d x) {
    constexpr double kInvPi = 3.18309886183790671538e-01;
    constexpr double kPi1 = 3.14159265346825122833e+00;      // first 33 bits of pi
    constexpr double kPi1Tail = 1.21542010130123844986e-10;  // pi - kPi1
    const V2d shifted = x * kInvPi + kRound;  // n in the low bits of the mantissa
    const V2d n = shifted - kRound;
    const V2d r = (x - n * kPi1) - n * kPi1Tail;
    const V2d z = r * r;
    // The series in z = r^2, evaluated by Estrin's scheme (short dependency chains).
    const V2d z2 = z * z;
    const V2d z4 = z2 * z2;
    const V2d a0 = -1.0 / 6 + z * (1.0 / 120);
    const V2d a1 = -1.0 / 5040 + z * (1.0 / 362880);
    const V2d a2 = -1.0 / 39916800 + z * (1.0 / 6227020800);
    const V2d a3 = -1.0 / 1307674368000 + z * (1.0 / 355687428096000);
    const V2d p = (a0 + z2 * a1) + z4 * ((a2 + z2 * a3) + z4 * (-1.0 / 121645100408832000.0));
    const V2d value = r + (z * r) * p;
    // (-1)^n: the lowest mantissa bit of `shifted` is n's parity; move it to the sign bit.
    return reinterpret_cast<V2d>(reinterpret_cast<V2l>(value) ^ (reinterpret_cast<V2l>(shifted) << 63));
}

// The kernel's value is used when every double within 1e-15 of it rounds to the same float:
// then the library's value (also that close to the true sine) rounds there too. Otherwise,
// about once in 10^7 evaluations, the library decides.
inline float certifiedSine(double x, double value) {
    const float low = static_cast<float>(value - 1e-15);
    const float high = static_cast<float>(value + 1e-15);
    return low == high ? low : static_cast<float>(std::sin(x));
}

// fmod(x, 2) of a float, exact like fmod: x - 2 trunc(x / 2) has no rounding error.
inline float fmod2(float x) {
    const float h = x * 0.5f;
    if (!(h > -4.0e18f && h < 4.0e18f)) return std::fmod(x, 2.0f);
    return x - 2.0f * static_cast<float>(static_cast<std::int64_t>(h));
}

inline float triangle(double x) {
    const float a = fmod2(static_cast<float>(x));
    return ((a > 1.0f ? 2.0f - a : a) - 0.5f) * 2.0f;
}

}  // namespace

float sineAsFloat(double x) {
    if (!(x > -kSineRange && x < kSineRange)) return static_cast<float>(std::sin(x));
    const V2d value = sineKernel2(V2d{x, x});
    return certifiedSine(x, value[0]);
}

float periodicShape(int wave, double x) {
    switch (wave) {
        case 1: return static_cast<float>(std::sin(static_cast<double>(static_cast<float>(x)) * 3.14 * 2.0));
        case 2: return static_cast<float>((x - floorScalar(x)) - 0.5);
        case 3: return x - floorScalar(static_cast<double>(static_cast<float>(x))) < 0.5 ? 1.0f : -1.0f;
        case 5: return triangle(x);
        default: return 0.0f;  // 0 is silence; values above 5 are too
    }
}

float oscillatorShape(int wave, double x, SynthEnvironment& env) {
    if (wave == 4) return static_cast<float>(env.synthRandom() / 16383.5 - 1.0);
    return periodicShape(wave, x);
}

// ---- batches ----

namespace {

// The larger of two values; a NaN anywhere gives NaN, which fails every range test.
inline double larger(double a, double b) { return (a != a || b != b) ? a + b : (a > b ? a : b); }

// Two shape values of a pair of copies whose phases are below kPhaseLimit in magnitude;
// beyond it the one-copy shapes are used.
struct SinePair {
    static constexpr int kWave = 1;
    static constexpr double kPhaseLimit = kSineRange / 6.3;
    V2f operator()(V2d phase) const {
        // x' x 3.14 x 2 in one product: doubling is exact, so it commutes with the rounding.
        constexpr double kTwoPiApprox = 3.14 * 2.0;
        const V2d arg = toSingle2(phase) * kTwoPiApprox;
        const V2d value = sineKernel2(arg);
        const V2f low = __builtin_convertvector(value - 1e-15, V2f);
        const V2f high = __builtin_convertvector(value + 1e-15, V2f);
        const V2i differ = low != high;
        std::uint64_t bits;
        std::memcpy(&bits, &differ, sizeof bits);
        if (bits == 0) [[likely]]
            return low;
        return V2f{certifiedSine(arg[0], value[0]), certifiedSine(arg[1], value[1])};
    }
};

struct SawPair {
    static constexpr int kWave = 2;
    static constexpr double kPhaseLimit = kExactRange;
    V2f operator()(V2d x) const { return __builtin_convertvector((x - floor2(x)) - 0.5, V2f); }
};

struct SquarePair {
    static constexpr int kWave = 3;
    static constexpr double kPhaseLimit = kExactRange;
    V2f operator()(V2d x) const {
        const V2d one = {1.0, 1.0};
        return __builtin_convertvector(select((x - floor2(toSingle2(x))) < 0.5, one, -one), V2f);
    }
};

// fmod(x', 2) is exact in doubles (x' - 2 trunc(x' / 2)), and so are 2 - a and, for a = 0
// or |a| >= 2^-29, (a - 0.5) x 2, which is what the single-precision steps round once.
// Smaller nonzero phases take the one-copy shape.
struct TrianglePair {
    static constexpr int kWave = 5;
    static constexpr double kPhaseLimit = kExactRange;
    V2f operator()(V2d x) const {
        const V2d xs = toSingle2(x);
        const V2l signBit = {static_cast<long long>(0x8000000000000000ull), static_cast<long long>(0x8000000000000000ull)};
        const V2l bits = reinterpret_cast<V2l>(xs);
        const V2d magnitude = reinterpret_cast<V2d>(bits & ~signBit);
        const V2l tiny = (magnitude < 0x1p-29) & (magnitude != 0.0);
        if (tiny[0] | tiny[1]) [[unlikely]]
            return V2f{triangle(x[0]), triangle(x[1])};
        // trunc(x' / 2) = sign(x') floor(|x'| / 2)
        const V2d whole = reinterpret_cast<V2d>(reinterpret_cast<V2l>(floor2(magnitude * 0.5)) | (bits & signBit));
        const V2d a = xs - 2.0 * whole;
        const V2d t = select(a > 1.0, 2.0 - a, a);
        return __builtin_convertvector((t - 0.5) * 2.0, V2f);
    }
};

// The one-copy shapes, for phases beyond a pair shape's limit.
template <int wave>
struct ScalarPair {
    V2f operator()(V2d x) const { return V2f{periodicShape(wave, x[0]), periodicShape(wave, x[1])}; }
};

// kPairs pairs of copies of one oscillator over `frames` frames, starting at copy 0 of the
// arrays given. Only the first `valid` copies store their phases (the last pair may hold a
// spare copy past the count, computed but not kept).
template <bool first, int kPairs, class Shape>
void groupBatch(Shape shape, float level, double* phase, const double* offset, const double* increment, int frames,
                float* const* sums, int valid) {
    V2d x[kPairs], d[kPairs];
    for (int p = 0; p < kPairs; ++p) {
        x[p] = load2(phase + 2 * p);
        d[p] = load2(offset + 2 * p);
    }
    for (int n = 0; n < frames; ++n) {
        const V2d inc = {increment[n], increment[n]};
        for (int p = 0; p < kPairs; ++p) {
            const V2f v = shape(x[p]);
            const float a = level * v[0];
            const float b = level * v[1];
            float* s0 = sums[2 * p];
            float* s1 = sums[2 * p + 1];
            if constexpr (first) {
                s0[n] = a;
                s1[n] = b;
            } else {
                s0[n] = a + s0[n];
                s1[n] = b + s1[n];
            }
            x[p] = x[p] + (inc + d[p]);
        }
    }
    for (int k = 0; k < valid; ++k) phase[k] = x[k / 2][k % 2];
}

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
    const int padded = (u + 1) & ~1;
    for (int i = 0; i < padded;) {
        const int width = padded - i >= 4 ? 4 : 2;
        double reach = 0.0;
        for (int k = i; k < i + width; ++k)
            reach = larger(reach, std::fabs(phase[k]) + frames * (step + std::fabs(offset[k])));
        float* sums[4] = {batch.sum[i], batch.sum[i + 1], batch.sum[(i + 2) & 31], batch.sum[(i + 3) & 31]};
        const int valid = u - i < width ? u - i : width;
        const bool fast = reach < Shape::kPhaseLimit;
        if (width == 4) {
            if (fast) [[likely]]
                groupBatch<2>(shape, first, level, phase + i, offset + i, inc, frames, sums, valid);
            else
                groupBatch<2>(ScalarPair<Shape::kWave>{}, first, level, phase + i, offset + i, inc, frames, sums, valid);
        } else {
            if (fast) [[likely]]
                groupBatch<1>(shape, first, level, phase + i, offset + i, inc, frames, sums, valid);
            else
                groupBatch<1>(ScalarPair<Shape::kWave>{}, first, level, phase + i, offset + i, inc, frames, sums, valid);
        }
        i += width;
    }
}

// Frame by frame across the copies: the copies' additions are independent of each other.
void advanceOnly(double* phase, const double* offset, const float* increment, int u, int frames) {
    for (int n = 0; n < frames; ++n) {
        const double inc = increment[n];
        for (int i = 0; i < u; ++i) phase[i] += inc + offset[i];
    }
}

void noiseBatch(float level, bool first, double* phase, const double* offset, const float* increment, int u,
                int frames, SynthEnvironment& env, UnisonBatch& batch) {
    for (int n = 0; n < frames; ++n)
        for (int i = 0; i < u; ++i) {
            const float a = level * oscillatorShape(4, 0.0, env);
            batch.sum[i][n] = first ? a : a + batch.sum[i][n];
        }
    advanceOnly(phase, offset, increment, u, frames);
}

// More than one noise oscillator: the draws interleave copy by copy, so go frame by frame.
void interleavedBatch(const UnisonMix& mix, UnisonPhases& phases, int frames, SynthEnvironment& env, UnisonBatch& batch) {
    for (int n = 0; n < frames; ++n)
        for (int i = 0; i < mix.unison; ++i) {
            float o[kUnisonOscillators];
            for (int j = 0; j < kUnisonOscillators; ++j) {
                o[j] = mix.level[j] * oscillatorShape(mix.wave[j], phases[j][i], env);
                phases[j][i] += static_cast<double>(batch.increment[j][n]) + mix.detuneOffset[i];
            }
            batch.sum[i][n] = o[2] + (o[1] + o[0]);
        }
}

void combine(const UnisonMix& mix, int frames, UnisonBatch& batch) {
    typedef float V4f __attribute__((vector_size(16)));
    const int quads = (frames + 3) / 4;
    V4f left[kUnisonBatch / 4], right[kUnisonBatch / 4];
    for (int q = 0; q < quads; ++q) left[q] = right[q] = V4f{0, 0, 0, 0};
    for (int i = 0; i < mix.unison; ++i) {
        const float wl = mix.weightLeft[i];
        const float wr = mix.weightRight[i];
        for (int q = 0; q < quads; ++q) {
            V4f sum;
            std::memcpy(&sum, batch.sum[i] + 4 * q, sizeof sum);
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

}  // namespace

void mixUnisonBatch(const UnisonMix& mix, UnisonPhases& phases, int frames, SynthEnvironment& env, UnisonBatch& batch) {
    const int u = mix.unison;
    const int noiseCount = (mix.wave[0] == 4) + (mix.wave[1] == 4) + (mix.wave[2] == 4);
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
                case 1: oscillatorBatch(SinePair{}, level, first, ph, mix.detuneOffset, inc, u, frames, batch); break;
                case 2: oscillatorBatch(SawPair{}, level, first, ph, mix.detuneOffset, inc, u, frames, batch); break;
                case 3: oscillatorBatch(SquarePair{}, level, first, ph, mix.detuneOffset, inc, u, frames, batch); break;
                case 4: noiseBatch(level, first, ph, mix.detuneOffset, inc, u, frames, env, batch); break;
                case 5: oscillatorBatch(TrianglePair{}, level, first, ph, mix.detuneOffset, inc, u, frames, batch); break;
                default: advanceOnly(ph, mix.detuneOffset, inc, u, frames); continue;
            }
            first = false;
        }
        if (first)
            for (int i = 0; i < u; ++i)
                for (int n = 0; n < frames; ++n) batch.sum[i][n] = 0.0f;
    }
    combine(mix, frames, batch);
}

}  // namespace vexa::synth
