#pragma once
// The player's keys: Space pauses and resumes, Left / Right seek 5 s (with Shift 1 s),
// Home goes back to the start, L loops the timeline entry showing (again: no loop), S shows
// the frame statistics. Escape, handled by the window, ends the presentation.
#include <cstdint>

#include "platform/graphics/key_queue.h"

namespace vexa {

struct Timeline;
struct TimelineEntry;

enum class Control { None, Pause, Back, Forward, StepBack, StepForward, Restart, Loop, Stats };

Control controlFor(platform::KeyPress press);

constexpr std::int32_t seekStepMs = 5000;
constexpr std::int32_t fineSeekStepMs = 1000;

// The entry L loops at time t: the last active one in table order, so a title card rather
// than the scene under it. Null when none is active.
const TimelineEntry* loopEntryAt(const Timeline& timeline, std::uint32_t t);

// The keys, one line each, for --help; and as one line for the statistics overlay.
extern const char* const controlKeysHelp;
extern const char* const controlKeysHint;

}  // namespace vexa
