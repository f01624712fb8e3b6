/*
 * Turns one set of figures into the overlay's lines: all are emptied first, then built up piece by
 * piece, leaving out pieces whose figures do not apply.
 */
#include "app/stats_text.h"

#include <cstdio>
#include <cstring>

#include "app/playback_controls.h"

namespace vexa {

namespace {

// Appends to a line, never past its end.
void append(char* line, const char* format, auto... values) {
    const std::size_t used = std::strlen(line);
    // The size counts the closing zero: a full line leaves 1, so a further piece adds nothing.
    std::snprintf(line + used, StatsOverlay::maxColumns + 1 - used, format, values...);
}

}  // namespace

void formatStats(const StatsFigures& f, StatsLines& lines) {
    for (char* line : lines) line[0] = 0;
    append(lines[0], "FPS %.1f  FRAME %.1f MS  RES %ux%u (%s)", f.fps, f.frameMs, f.width, f.height, f.step);
    // Padding to three digits keeps the fraction right: 61005 ms reads 61.005, not 61.5.
    append(lines[1], "MUSIC %u.%03u S", f.musicMs / 1000, f.musicMs % 1000);
    if (f.paused) append(lines[1], "%s", "  PAUSED");
    // Equal bounds, as in the defaults, mean no loop.
    if (f.loopEndMs > f.loopStartMs)
        append(lines[1], "  LOOP %u.%03u-%u.%03u", f.loopStartMs / 1000, f.loopStartMs % 1000, f.loopEndMs / 1000,
               f.loopEndMs % 1000);
    if (f.rendering) append(lines[1], "  SONG RENDERED TO %u S", f.renderedMs / 1000);
    append(lines[2], "FRAME %u (30 FPS)", f.frame);
    if (f.entryKind != nullptr) {
        append(lines[2], "  %s", f.entryKind);
        if (f.entryNumber != 0) append(lines[2], " %d", f.entryNumber);
        append(lines[2], " AT %u.%03u S", f.entryMs / 1000, f.entryMs % 1000);
    }
    append(lines[3], "%s", controlKeysHint);
}

}  // namespace vexa
