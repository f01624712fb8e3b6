#pragma once
// Frame statistics of a run: the rate and frame time of the last half second, and the
// average rate over the whole run, from the times frames were presented.
#include <cstdint>

namespace vexa {

class FrameStats {
public:
    // A frame was presented at `seconds` (any steady clock). Returns the time since the
    // previous one in milliseconds (0 for the first).
    double presented(double seconds);

    double recentFps() const { return recentFps_; }
    double recentFrameMs() const { return recentFps_ > 0 ? 1000.0 / recentFps_ : 0.0; }
    std::uint64_t frames() const { return frames_; }
    // Frames after the first over the time since the first.
    double averageFps() const;
    double seconds() const { return last_ - first_; }

private:
    std::uint64_t frames_ = 0;
    double first_ = 0, last_ = 0;
    double windowStart_ = 0;
    std::uint64_t windowFrames_ = 0;
    double recentFps_ = 0;
};

}  // namespace vexa
