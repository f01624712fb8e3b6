/*
 * Turns the times of presented frames into rates; presented() updates the half-second window and
 * the run totals, and the getters only read them.
 */
#include "app/frame_stats.h"

namespace vexa {

double FrameStats::presented(double seconds) {
    const double since = frames_ > 0 ? (seconds - last_) * 1000.0 : 0.0;
    if (frames_ == 0) first_ = windowStart_ = seconds;
    last_ = seconds;
    ++frames_;
    ++windowFrames_;
    if (seconds - windowStart_ >= 0.5) {
        // N frames span N - 1 intervals: six frames 0.1 s apart cover 0.5 s, so 5 / 0.5 = 10 fps.
        recentFps_ = static_cast<double>(windowFrames_ - 1) / (seconds - windowStart_);
        windowStart_ = seconds;
        // The frame that closes a window also opens the next, so the count restarts at 1.
        windowFrames_ = 1;
    }
    return since;
}

double FrameStats::averageFps() const {
    return last_ > first_ ? static_cast<double>(frames_ - 1) / (last_ - first_) : 0.0;
}

}  // namespace vexa
