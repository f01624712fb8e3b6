#pragma once
// The presentation without a window: the full start-up build on a headless device of the
// capture size, then frames composed at fixed times and read back from the back buffer.
#include <cstdint>
#include <memory>
#include <vector>

#include "content/frame_composition.h"
#include "content/startup_build.h"
#include "gpu/graphics_device.h"
#include "tools/vexa-capture/capture_settings.h"
#include "tools/vexa-capture/capture_sources.h"
#include "tools/vexa-capture/frame_schedule.h"

namespace vexa::capture {

class FrameCapture {
public:
    // Throws ToolError when there is no headless device, or (exit 2) when a file the settings
    // name is refused or a program text from the folder does not compile.
    explicit FrameCapture(const CaptureSettings& settings);
    ~FrameCapture();

    // Composes frame k of the schedule and reads it back: width x height RGBA, rows top
    // first. A frame hands a little state on to the next (the light values that geometry
    // drawn before its scene's light reads), so unless frame k - 1 was the last one
    // composed, it is composed first, unsaved: every frame equals the same frame of a run
    // from the start.
    const std::vector<std::uint8_t>& frame(const FrameSchedule& schedule, std::int64_t k);
    // Seconds spent in frame() so far: composing, drawing and reading back.
    double renderSeconds() const { return renderSeconds_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

private:
    std::uint32_t width_, height_;
    CaptureSources sources_;
    GraphicsDevice device_;
    std::unique_ptr<StartupBuild> objects_;
    std::unique_ptr<FrameComposition> composition_;
    std::vector<std::uint8_t> pixels_;
    double renderSeconds_ = 0.0;
    std::int64_t lastFrame_ = -1;  // the frame composed last, -1 before the first
};

}  // namespace vexa::capture
