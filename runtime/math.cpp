#include "runtime/math.h"

#include <cmath>

namespace vexa {

namespace {
// Round to nearest, ties to even, as the hardware's default rounding does.
std::int64_t roundEven(double x) { return static_cast<std::int64_t>(std::nearbyint(x)); }
}  // namespace

double floorValue(double x) { return static_cast<double>(roundEven(2.0 * x - 0.5) >> 1); }

double roundUp(double x) { return static_cast<double>(roundEven(2.0 * x + 1.49) >> 1); }

double power(double x, double y) {
    if (x == 0.0) return 0.0;
    return std::exp2(y * std::log2(x));
}

double remainder(double x, double y) { return std::fmod(x, y); }

std::int64_t truncate(double x) { return static_cast<std::int64_t>(x); }

std::int32_t absoluteValue(std::int32_t n) {
    return n < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(n)) : n;
}

}  // namespace vexa
