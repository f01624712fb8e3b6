#pragma once
// Which frames a capture takes: frame k shows t = k x 1000 / fps milliseconds (truncated)
// and pairs with audio frame k x 44100 / fps. The frames taken are those with from <= t < to.
//
// The frames are encoded in chunks of two seconds, each a video of its own that starts on a
// keyframe, and joined without re-encoding. The chunks depend only on the schedule, so a
// capture gives the same encoded frames however its chunks are shared out among renderers.
#include <cstdint>

#include "tools/vexa-capture/capture_settings.h"

namespace vexa::capture {

struct FrameRange {
    std::int64_t begin = 0, end = 0;  // frame numbers k, end exclusive
    std::int64_t size() const { return end - begin; }
};

struct FrameSchedule {
    std::uint32_t fps = 30;
    std::int64_t firstFrame = 0;  // k of the first frame taken
    std::int64_t endFrame = 0;    // one past the last

    std::int64_t frameCount() const { return endFrame - firstFrame; }
    std::uint32_t timeOf(std::int64_t k) const { return static_cast<std::uint32_t>(k * 1000 / fps); }
    std::int64_t audioFrameOf(std::int64_t k) const { return k * 44100 / fps; }

    std::int64_t chunkFrames() const { return 2 * static_cast<std::int64_t>(fps); }
    std::int64_t chunkCount() const { return (frameCount() + chunkFrames() - 1) / chunkFrames(); }
    // Chunk c (0 <= c < chunkCount()).
    FrameRange chunk(std::int64_t c) const;
};

// The frames of the settings' [fromMs, toMs) at their fps.
FrameSchedule scheduleFrames(const CaptureSettings& settings);

// The chunk numbers [begin, end) of segment k of n (1 <= k <= n): the chunks cut into n
// contiguous runs whose sizes differ by at most one. Empty when there are fewer chunks than n.
FrameRange segmentChunks(std::int64_t chunkCount, std::int64_t k, std::int64_t n);

}  // namespace vexa::capture
