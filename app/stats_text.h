#pragma once
// The lines of the statistics overlay: the frames (rate, time, internal resolution), the
// music (its time, paused, the loop, how far the song is rendered while it still renders),
// and the keys. Each fits the overlay's width whatever the figures are.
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
};

constexpr int statsLineCount = 3;
using StatsLines = char[statsLineCount][StatsOverlay::maxColumns + 1];

void formatStats(const StatsFigures& figures, StatsLines& lines);

}  // namespace vexa
