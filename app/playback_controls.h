#pragma once
// The player's keys: Space pauses and resumes, Left / Right seek 5 s (with Shift 1 s),
// `,` and `.` step one frame back and forward while paused, Home goes back to the start, L loops the timeline entry
// showing (again: no loop), S shows the frame statistics. Escape, handled by the window, ends the presentation.
#include <cstdint>

#include "platform/graphics/key_queue.h"

namespace vexa {

struct Timeline;
struct TimelineEntry;

enum class Control { None, Pause, Back, Forward, StepBack, StepForward, FrameBack, FrameForward, Restart, Loop, Stats };

Control controlFor(platform::KeyPress press);

constexpr std::int32_t seekStepMs = 5000;
constexpr std::int32_t fineSeekStepMs = 1000;

// Frames of the picture for stepping and the frame number, as a capture at 30 fps takes
// them: frame k shows t = k x 1000 / 30 ms (truncated).
constexpr std::uint32_t framesPerSecond = 30;
constexpr std::uint32_t frameTime(std::uint32_t frame) {
    return static_cast<std::uint32_t>(std::uint64_t{frame} * 1000 / framesPerSecond);
}
// The last frame that starts at or before t.
constexpr std::uint32_t frameAt(std::uint32_t t) {
    return static_cast<std::uint32_t>(((std::uint64_t{t} + 1) * framesPerSecond - 1) / 1000);
}
// Where a frame step from t lands: the frame before the one starting before t, or the next
// frame (never at or past `end`).
std::uint32_t frameStep(std::uint32_t t, bool forward, std::uint32_t end);

// The entry L loops at time t: the last active one in table order, so a title card rather
// than the scene under it. Null when none is active.
const TimelineEntry* loopEntryAt(const Timeline& timeline, std::uint32_t t);

// The keys, one line each, for --help; and as one line for the statistics overlay.
extern const char* const controlKeysHelp;
extern const char* const controlKeysHint;

}  // namespace vexa
