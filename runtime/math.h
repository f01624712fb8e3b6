#pragma once
// The numeric helpers other layers rely on for exact results.
#include <cstdint>

namespace vexa {

double floorValue(double x);           // floor, exact for |x| < 2^30
double roundUp(double x);              // x if integral, else the next integer (fraction >= 0.005)
double power(double x, double y);      // 2^(y log2 x); 0 for x == 0
double remainder(double x, double y);  // x - trunc(x / y) * y, sign of x, exact
std::int64_t truncate(double x);       // toward zero
std::int32_t absoluteValue(std::int32_t n);

}  // namespace vexa
