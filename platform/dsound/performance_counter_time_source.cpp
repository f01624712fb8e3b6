#include "platform/dsound/performance_counter_time_source.h"

#include <windows.h>

namespace vexa::platform {

PerformanceCounterTimeSource::PerformanceCounterTimeSource() {
    LARGE_INTEGER f;
    // The frequency is fixed at boot; a zero would divide the clock by zero.
    if (QueryPerformanceFrequency(&f) && f.QuadPart > 0) frequency_ = f.QuadPart;
}

std::int64_t PerformanceCounterTimeSource::counter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

}  // namespace vexa::platform
