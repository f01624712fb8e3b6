#pragma once
// What is shown when: eleven entries walked in table order every frame. Seven show the
// scenes, three lay the title cards over them, the last holds the fade colour to the end.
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
    int overlay;          // title card 1..3, or 0 for none
    float fadeIn;         // fractions of the interval
    float fadeOut;
};

constexpr std::uint32_t timelineEntryCount = 11;
constexpr std::uint32_t endTime = 139805;  // the presentation stops here

const TimelineEntry* timelineEntries();

bool isActive(const TimelineEntry& entry, std::uint32_t t);
// 0 at start, towards 1 at end; meaningful while the entry is active.
float progress(const TimelineEntry& entry, std::uint32_t t);
// 1 inside, ramping from 0 over fadeIn and back to 0 over fadeOut. A fade fraction of 0 is
// never divided by: its test is false for every progress below 1.
float fade(const TimelineEntry& entry, float progress);

}  // namespace vexa
