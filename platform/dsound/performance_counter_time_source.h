#pragma once
// The playback clock's time base on Windows: QueryPerformanceCounter and its frequency.
#include "platform/audio/stream_buffer.h"

namespace vexa::platform {

class PerformanceCounterTimeSource : public TimeSource {
public:
    PerformanceCounterTimeSource();
    std::int64_t counter() override;
    std::int64_t frequency() override { return frequency_; }

private:
    std::int64_t frequency_ = 1;
};

}  // namespace vexa::platform
