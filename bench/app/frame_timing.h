#pragma once
// The clocks and the statistic the frame reports share.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace vexa::bench {

using Clock = std::chrono::steady_clock;

// CPU time of the whole process (the rasteriser's threads included), in ms: on a shared
// machine it moves less with the load than the wall clock does.
inline double cpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

}  // namespace vexa::bench
