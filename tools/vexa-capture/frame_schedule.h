#pragma once
// Which frames a capture takes: frame k shows t = k x 1000 / fps milliseconds (truncated)
// and pairs with audio frame k x 44100 / fps. The frames taken are those with from <= t < to.
#include <cstdint>

namespace vexa::capture {

struct FrameSchedule {
    std::uint32_t fps = 30;
    std::int64_t firstFrame = 0;  // k of the first frame taken
    std::int64_t endFrame = 0;    // one past the last

    std::int64_t frameCount() const { return endFrame - firstFrame; }
    std::uint32_t timeOf(std::int64_t k) const { return static_cast<std::uint32_t>(k * 1000 / fps); }
    std::int64_t audioFrameOf(std::int64_t k) const { return k * 44100 / fps; }
};

// The frames of [fromMs, toMs) at `fps` (fps > 0, fromMs <= toMs).
FrameSchedule scheduleFrames(std::uint32_t fps, std::uint32_t fromMs, std::uint32_t toMs);

}  // namespace vexa::capture
