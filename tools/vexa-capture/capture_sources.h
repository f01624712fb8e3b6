#pragma once
// The timeline, song and GPU programs a capture takes from files (--timeline, --song,
// --programs) in place of the compiled-in ones.
#include <cstdint>
#include <vector>

#include "content/program_files.h"
#include "content/timeline.h"
#include "tools/vexa-capture/capture_settings.h"

namespace vexa::capture {

struct CaptureSources {
    Timeline timeline = compiledTimeline();
    std::vector<std::uint8_t> song;  // empty: the compiled-in song
    ProgramFiles programs;
};

// Reads the files the settings name; throws ToolError (exit 2, FILE:LINE:COL: message) for a
// file that is refused.
void loadSources(const CaptureSettings& settings, CaptureSources& sources);

// Compiles every program text of the folder on a small headless device; throws ToolError
// (exit 2, FILE:LINE:COL: message) for the first that does not compile, (exit 1) when there
// is no device.
void checkPrograms(const ProgramFiles& programs);

}  // namespace vexa::capture
