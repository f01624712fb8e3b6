#pragma once
// The vector arithmetic of the oscillator shapes, written once for any lane count: each
// vector path's source includes it and instantiates it for its own width (2 doubles in SSE2
// registers, 4 in AVX2 ones). Everything here has internal linkage, so the copies compiled
// for different instruction sets never meet at link time. Lane by lane the operations are the
// same as the one-copy shapes', in the same order, so every width gives the same bits.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "synth/devices/unison_oscillators.h"

namespace vexa::synth {
namespace {

template <int N>
struct Lanes;
template <>
struct Lanes<2> {
    typedef double D __attribute__((vector_size(16)));
    typedef long long L __attribute__((vector_size(16)));
    typedef float F __attribute__((vector_size(8)));
    typedef int I __attribute__((vector_size(8)));
};
template <>
struct Lanes<4> {
    typedef double D __attribute__((vector_size(32)));
    typedef long long L __attribute__((vector_size(32)));
    typedef float F __attribute__((vector_size(16)));
    typedef int I __attribute__((vector_size(16)));
};

constexpr double kRound = 6755399441055744.0;  // 1.5 * 2^52: x + kRound - kRound rounds x to an integer
constexpr double kExactRange = 1.0e15;         // |x| below this: the rounding trick is exact
constexpr double kSineRange = 3.2e6;           // the sine kernel's range: |n| < 2^20

// The larger of two values; a NaN anywhere gives NaN, which fails every range test.
inline double larger(double a, double b) { return (a != a || b != b) ? a + b : (a > b ? a : b); }

template <class V>
inline V loadVector(const double* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class VD, class VL>
inline VD select(VL mask, VD a, VD b) {
    return reinterpret_cast<VD>((reinterpret_cast<VL>(a) & mask) | (reinterpret_cast<VL>(b) & ~mask));
}

// True when any lane of a comparison result is set.
template <class VI>
inline bool anyLane(VI mask) {
    std::uint64_t bits[sizeof(VI) / 8];
    std::memcpy(bits, &mask, sizeof mask);
    std::uint64_t any = 0;
    for (std::uint64_t b : bits) any |= b;
    return any != 0;
}

// floor, exact for |x| < kExactRange: round to nearest, step down where that went up.
template <int N>
inline typename Lanes<N>::D floorLanes(typename Lanes<N>::D x) {
    using D = typename Lanes<N>::D;
    const D t = (x + kRound) - kRound;
    return t - select(t > x, D{} + 1.0, D{});
}

inline double floorScalar(double x) {
    if (!(x > -kExactRange && x < kExactRange)) return std::floor(x);
    const double t = (x + kRound) - kRound;
    return t > x ? t - 1.0 : t;
}

// The phase rounded to single precision, as a double.
template <int N>
inline typename Lanes<N>::D toSingle(typename Lanes<N>::D x) {
    return __builtin_convertvector(__builtin_convertvector(x, typename Lanes<N>::F), typename Lanes<N>::D);
}

// sin in double precision for |x| < kSineRange: x = n pi + r with a two-part pi (n times its
// 33-bit head is exact for these n), |r| <= pi / 2, sin x = (-1)^n sin r, and sin r from its
// Taylor series to r^19 (the first omitted term is below 3e-16 there). Absolute error below
// 6e-16.
template <int N>
inline typename Lanes<N>::D sineKernel(typename Lanes<N>::D x) {
    using D = typename Lanes<N>::D;
    using L = typename Lanes<N>::L;
    constexpr double kInvPi = 3.18309886183790671538e-01;
    constexpr double kPi1 = 3.14159265346825122833e+00;      // first 33 bits of pi
    constexpr double kPi1Tail = 1.21542010130123844986e-10;  // pi - kPi1
    const D shifted = x * kInvPi + kRound;                   // n in the low bits of the mantissa
    const D n = shifted - kRound;
    const D r = (x - n * kPi1) - n * kPi1Tail;
    const D z = r * r;
    // The series in z = r^2, evaluated by Estrin's scheme (short dependency chains).
    const D z2 = z * z;
    const D z4 = z2 * z2;
    const D a0 = -1.0 / 6 + z * (1.0 / 120);
    const D a1 = -1.0 / 5040 + z * (1.0 / 362880);
    const D a2 = -1.0 / 39916800 + z * (1.0 / 6227020800);
    const D a3 = -1.0 / 1307674368000 + z * (1.0 / 355687428096000);
    const D p = (a0 + z2 * a1) + z4 * ((a2 + z2 * a3) + z4 * (-1.0 / 121645100408832000.0));
    const D value = r + (z * r) * p;
    // (-1)^n: the lowest mantissa bit of `shifted` is n's parity; move it to the sign bit.
    return reinterpret_cast<D>(reinterpret_cast<L>(value) ^ (reinterpret_cast<L>(shifted) << 63));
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

// The shapes on N phases at once, for phases below kPhaseLimit in magnitude; beyond it the
// one-copy shapes are used.
template <int N>
struct SineLanes {
    using D = typename Lanes<N>::D;
    using F = typename Lanes<N>::F;
    static constexpr int kWave = 1;
    static constexpr double kPhaseLimit = kSineRange / 6.3;
    F operator()(D phase) const {
        // x' x 3.14 x 2 in one product: doubling is exact, so it commutes with the rounding.
        constexpr double kTwoPiApprox = 3.14 * 2.0;
        const D arg = toSingle<N>(phase) * kTwoPiApprox;
        const D value = sineKernel<N>(arg);
        const F low = __builtin_convertvector(value - 1e-15, F);
        const F high = __builtin_convertvector(value + 1e-15, F);
        if (!anyLane(low != high)) [[likely]]
            return low;
        F out;
        for (int k = 0; k < N; ++k) out[k] = certifiedSine(arg[k], value[k]);
        return out;
    }
};

template <int N>
struct SawLanes {
    static constexpr int kWave = 2;
    static constexpr double kPhaseLimit = kExactRange;
    typename Lanes<N>::F operator()(typename Lanes<N>::D x) const {
        return __builtin_convertvector((x - floorLanes<N>(x)) - 0.5, typename Lanes<N>::F);
    }
};

template <int N>
struct SquareLanes {
    static constexpr int kWave = 3;
    static constexpr double kPhaseLimit = kExactRange;
    typename Lanes<N>::F operator()(typename Lanes<N>::D x) const {
        using D = typename Lanes<N>::D;
        const D one = D{} + 1.0;
        return __builtin_convertvector(select((x - floorLanes<N>(toSingle<N>(x))) < 0.5, one, -one),
                                       typename Lanes<N>::F);
    }
};

// fmod(x', 2) is exact in doubles (x' - 2 trunc(x' / 2)), and so are 2 - a and, for a = 0
// or |a| >= 2^-29, (a - 0.5) x 2, which is what the single-precision steps round once.
// Smaller nonzero phases take the one-copy shape.
template <int N>
struct TriangleLanes {
    static constexpr int kWave = 5;
    static constexpr double kPhaseLimit = kExactRange;
    typename Lanes<N>::F operator()(typename Lanes<N>::D x) const {
        using D = typename Lanes<N>::D;
        using L = typename Lanes<N>::L;
        using F = typename Lanes<N>::F;
        const D xs = toSingle<N>(x);
        const L signBit = L{} + static_cast<long long>(0x8000000000000000ull);
        const L bits = reinterpret_cast<L>(xs);
        const D magnitude = reinterpret_cast<D>(bits & ~signBit);
        const L tiny = (magnitude < 0x1p-29) & (magnitude != 0.0);
        if (anyLane(tiny)) [[unlikely]] {
            F out;
            for (int k = 0; k < N; ++k) out[k] = triangle(x[k]);
            return out;
        }
        // trunc(x' / 2) = sign(x') floor(|x'| / 2)
        const D whole = reinterpret_cast<D>(reinterpret_cast<L>(floorLanes<N>(magnitude * 0.5)) | (bits & signBit));
        const D a = xs - 2.0 * whole;
        const D t = select(a > 1.0, 2.0 - a, a);
        return __builtin_convertvector((t - 0.5) * 2.0, F);
    }
};

// The one-copy shapes lane by lane, for phases beyond a lane shape's limit.
template <int N, int wave>
struct ScalarLanes {
    typename Lanes<N>::F operator()(typename Lanes<N>::D x) const {
        typename Lanes<N>::F out;
        for (int k = 0; k < N; ++k) out[k] = periodicShape(wave, x[k]);
        return out;
    }
};

}  // namespace
}  // namespace vexa::synth
