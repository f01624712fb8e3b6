#pragma once
// Float-to-integer conversion toward zero, as the image placement rules use it, kept
// defined for values no image coordinate reaches (NaN gives 0, the rest is clamped).
#include <cstdint>

namespace vexa {

inline std::int32_t truncateToInt(float value) {
    if (!(value == value)) return 0;
    if (value > 1.0e9f) return 1000000000;
    if (value < -1.0e9f) return -1000000000;
    return static_cast<std::int32_t>(value);
}

}  // namespace vexa
