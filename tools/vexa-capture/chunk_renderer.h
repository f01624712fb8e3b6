#pragma once
// Renders chunks of a schedule (see FrameSchedule): each chunk to a video file of its own in
// a folder, or each frame to a PNG in the frames folder. A chunk's encoder finishes its file
// while the next chunk renders.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tools/vexa-capture/ffmpeg_encoder.h"
#include "tools/vexa-capture/frame_capture.h"
#include "tools/vexa-capture/frame_schedule.h"

namespace vexa::capture {

struct ChunkOutput {
    std::string chunkDir;   // chunk videos go here, or
    std::string framesDir;  // frame PNGs go here
};

// The video file of chunk c in `dir`.
std::string chunkPath(const std::string& dir, std::int64_t c);

class ChunkRenderer {
public:
    ChunkRenderer(FrameCapture& capture, const FrameSchedule& schedule, ChunkOutput output);
    ~ChunkRenderer();
    // Renders chunk c, calling `frameDone` after each frame; throws ToolError.
    void render(std::int64_t c, const std::function<void()>& frameDone);
    // Waits until every chunk's file is complete; throws ToolError.
    void finish();

private:
    FrameCapture& capture_;
    FrameSchedule schedule_;
    ChunkOutput output_;
    std::unique_ptr<ChunkEncoder> finishing_;  // the encoder of the chunk before, finishing
};

}  // namespace vexa::capture
