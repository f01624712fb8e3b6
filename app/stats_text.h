#pragma once
// The lines of the statistics overlay: the frames (rate, time, internal resolution), the
// music (its time, paused, the loop, how far the song is rendered while it still renders),
// the picture (its frame number, the entry showing and the time into it) and the keys. Each fits the overlay's width
// whatever the figures are.
#include <cstdint>

#include "app/stats_overlay.h"

namespace vexa {

struct StatsFigures {
    double fps = 0, frameMs = 0;
    std::uint32_t width = 0, height = 0;
    const char* step = "";
    std::uint32_t musicMs = 0;
    bool paused = false;
    std::uint32_t loopStartMs = 0, loopEndMs = 0;  // no loop when end <= start
    std::uint32_t renderedMs = 0;                  // how far the song is rendered
    bool rendering = false;                        // the song is not rendered to its end yet
    // The picture: its frame at 30 fps, and the timeline entry showing (what it shows, how far
    // into it the picture is); no entry when `entryKind` is null.
    std::uint32_t frame = 0;
    const char* entryKind = nullptr;  // "SCENE", "CARD" or "FADE"
    int entryNumber = 0;
    std::uint32_t entryMs = 0;
};

constexpr int statsLineCount = 4;
using StatsLines = char[statsLineCount][StatsOverlay::maxColumns + 1];

void formatStats(const StatsFigures& figures, StatsLines& lines);

}  // namespace vexa
