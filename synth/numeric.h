#pragma once
// Float-to-integer conversions that truncate toward zero like the hardware instruction
// but never invoke undefined behaviour: NaN gives 0, out-of-range values saturate.
#include <cmath>
#include <cstdint>
#include <limits>

namespace vexa::synth {

inline std::int64_t truncToInt64(double x) {
    if (!(x == x)) return 0;
    if (x >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (x <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

inline int truncToInt(double x) {
    if (!(x == x)) return 0;
    if (x >= 2147483647.0) return std::numeric_limits<int>::max();
    if (x <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(x);
}

inline std::uint32_t truncToUint32(double x) {
    if (!(x > 0.0)) return 0;
    if (x >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(x);
}

// floor() as an int, saturating like truncToInt.
inline int floorToInt(double x) { return truncToInt(std::floor(x)); }

inline bool isFinite(float x) { return std::isfinite(x); }

}  // namespace vexa::synth
