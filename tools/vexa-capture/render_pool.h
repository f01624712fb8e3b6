#pragma once
// Shares the chunks of a capture among renderer processes: each is this program started in
// its worker mode (--worker), which builds the presentation once and then renders the
// chunks it is handed on its standard input, one number a line, answering "f" on its
// standard output after each frame and "c" after each chunk. Chunks are handed out in
// order as renderers become free, so a slow part of the presentation holds up no one.
#include <cstdint>
#include <functional>
#include <string>

#include "tools/common/progress.h"
#include "tools/vexa-capture/capture_settings.h"
#include "tools/vexa-capture/chunk_renderer.h"
#include "tools/vexa-capture/frame_schedule.h"

namespace vexa::capture {

struct RenderJob {
    CaptureSettings settings;
    FrameSchedule schedule;  // of the settings
    FrameRange chunks;       // chunk numbers to render
    ChunkOutput output;
    int jobs = 1;           // renderer processes; 1 renders in this process
    int threadsPerJob = 0;  // LP_NUM_THREADS of each renderer process (0: the driver's default)
};

// Renders the job's chunks; throws ToolError when a renderer fails. `check` is called after
// every frame and at least every 0.1 s while renderer processes work: what it throws ends
// the render there (the renderers are stopped) and is thrown on.
void renderChunks(
    const RenderJob& job, tools::Progress& progress, const std::function<void()>& check = [] {});

// The worker mode: renders the chunks named on standard input (see above).
void serveChunks(const RenderJob& job);

}  // namespace vexa::capture
