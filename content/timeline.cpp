/*
 * Holds the built-in timeline and tells, for one entry and one moment, whether it shows, how far
 * along it is and how strongly it is faded. Ask isActive first, since progress does not check the
 * time, then pass the result of progress to fade.
 */
#include "content/timeline.h"

namespace vexa {

namespace {

// Every time is a whole beat at 103 beats per minute, floor(beat * 60000 / 103).
constexpr TimelineEntry entries[timelineEntryCount] = {
    {0, 18640, 1, 0.8f, 5.1f, 6.0f, {-0.1f, -1.4f}, 0, 0.3f, 0.1f},
    {18640, 37281, 2, 2.0f, 6.8f, 6.0f, {-0.1f, -1.4f}, 0, 0.1f, 0.1f},
    {37281, 55922, 3, 1.3f, 9.3f, 6.0f, {-0.1f, -1.4f}, 0, 0.1f, 0.1f},
    {55922, 74563, 4, 0.6f, 8.1f, 6.0f, {-0.1f, -1.4f}, 0, 0.1f, 0.1f},
    {74563, 93203, 5, 0.3f, 4.0f, 12.0f, {-0.1f, -2.2f}, 0, 0.1f, 0.1f},
    {93203, 111844, 6, 1.5f, 4.6f, 3.0f, {-0.5f, -1.9f}, 0, 0.1f, 0.1f},
    {111844, 132815, 7, 1.3f, 6.4f, 6.0f, {-0.1f, -1.4f}, 0, 0.1f, 0.5f},
    {23300, 32621, 0, 0.0f, 0.0f, 6.0f, {-0.1f, -1.4f}, 1, 0.3f, 0.3f},
    {60582, 69902, 0, 0.0f, 0.0f, 6.0f, {-0.1f, -1.4f}, 2, 0.3f, 0.3f},
    {121165, 132815, 0, 0.0f, 0.0f, 6.0f, {-0.1f, -1.4f}, 3, 0.3f, 0.3f},
    {132815, 139805, 0, 1.3f, 6.4f, 6.0f, {-0.1f, -1.4f}, 0, 0.1f, 0.5f},
};

Timeline makeCompiledTimeline() {
    Timeline timeline;
    for (const TimelineEntry& e : entries) timeline.entries[timeline.count++] = e;
    return timeline;
}

}  // namespace

const Timeline& compiledTimeline() {
    // Built on the first call and kept until the program ends, so pointers into it stay valid.
    static const Timeline timeline = makeCompiledTimeline();
    return timeline;
}

const TimelineEntry* timelineEntries() { return compiledTimeline().entries; }

bool isActive(const TimelineEntry& entry, std::uint32_t t) { return entry.start <= t && t < entry.end; }

// The subtraction is unsigned: a t before start would wrap to a huge number instead of going
// negative.
float progress(const TimelineEntry& entry, std::uint32_t t) {
    return static_cast<float>(t - entry.start) / static_cast<float>(entry.end - entry.start);
}

// With fadeIn 0.3 and fadeOut 0.1, p = 0.15 and p = 0.95 both give 0.5. Where the two ramps
// overlap, the fade-out value replaces the fade-in one.
float fade(const TimelineEntry& entry, float p) {
    float value = 1.0f;
    if (entry.fadeIn > p) value = p / entry.fadeIn;
    if (1.0f - entry.fadeOut < p) value = (1.0f - p) / entry.fadeOut;
    return value;
}

}  // namespace vexa
