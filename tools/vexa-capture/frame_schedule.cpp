/*
 * Turns a range of milliseconds into frame numbers, and cuts frames into chunks and chunks into
 * segments, all in integer arithmetic so that separate processes agree on the result.
 */
#include "tools/vexa-capture/frame_schedule.h"

#include <algorithm>

namespace vexa::capture {

namespace {

// The smallest k with k x 1000 / fps >= ms, i.e. ceil(ms x fps / 1000).
std::int64_t firstFrameAtOrAfter(std::uint32_t ms, std::uint32_t fps) {
    // Adding 999 rounds up: at 30 fps, 100 ms gives 3999 / 1000 = 3 and 101 ms gives 4029 / 1000 =
    // 4. The cast keeps the product from overflowing 32 bits.
    return (static_cast<std::int64_t>(ms) * fps + 999) / 1000;
}

}  // namespace

FrameRange FrameSchedule::chunk(std::int64_t c) const {
    const std::int64_t begin = firstFrame + c * chunkFrames();
    // The last chunk stops at endFrame and may be shorter than the others.
    return {begin, std::min(begin + chunkFrames(), endFrame)};
}

FrameSchedule scheduleFrames(const CaptureSettings& settings) {
    FrameSchedule s;
    s.fps = settings.fps;
    s.firstFrame = firstFrameAtOrAfter(settings.fromMs, s.fps);
    s.endFrame = firstFrameAtOrAfter(settings.toMs, s.fps);
    if (s.endFrame < s.firstFrame) s.endFrame = s.firstFrame;
    return s;
}

FrameRange segmentChunks(std::int64_t chunkCount, std::int64_t k, std::int64_t n) {
    if (chunkCount < n) return {0, 0};
    // Segment k ends on the same expression that segment k + 1 begins with, so no chunk is lost or
    // taken twice: 10 chunks in 3 segments give [0, 3), [3, 6) and [6, 10).
    return {(k - 1) * chunkCount / n, k * chunkCount / n};
}

}  // namespace vexa::capture
