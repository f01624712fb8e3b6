#pragma once
// What is shown when: entries walked in table order every frame. The compiled-in timeline
// has eleven: seven show the scenes, three lay the title cards over them, the last holds
// the fade colour to the end. A timeline read from a file (timeline_text.h) takes its place.
#include <cstdint>

namespace vexa {

struct TimelineEntry {
    std::uint32_t start;  // first millisecond, inclusive
    std::uint32_t end;    // exclusive
    int scene;            // 1..7, or 0 for none; the frame code maps it to the built scene
    float dofBlurWidth;
    float dofFocalDistance;
    float skyBrightness;
    float envRotation[2];
    int overlay;   // title card 1..3, or 0 for none
    float fadeIn;  // fractions of the interval
    float fadeOut;
};

constexpr std::uint32_t timelineEntryCount = 11;  // the compiled-in timeline's
constexpr std::uint32_t endTime = 139805;         // the presentation stops here (the song's end)
constexpr std::uint32_t maxTimelineEntries = 256;

// A whole timeline held in place (no allocation), so that one can be swapped for another
// between two frames.
struct Timeline {
    TimelineEntry entries[maxTimelineEntries] = {};
    std::uint32_t count = 0;

    const TimelineEntry* begin() const { return entries; }
    const TimelineEntry* end() const { return entries + count; }
};

// The compiled-in timeline.
const Timeline& compiledTimeline();
const TimelineEntry* timelineEntries();  // its entries

bool isActive(const TimelineEntry& entry, std::uint32_t t);
// 0 at start, towards 1 at end; meaningful while the entry is active.
float progress(const TimelineEntry& entry, std::uint32_t t);
// 1 inside, ramping from 0 over fadeIn and back to 0 over fadeOut. A fade fraction of 0 is
// never divided by: its test is false for every progress below 1.
float fade(const TimelineEntry& entry, float progress);

}  // namespace vexa
