#pragma once
// The presentation without a window: the full start-up build on a headless device of the
// capture size, then frames composed at fixed times and read back from the back buffer.
#include <cstdint>
#include <memory>
#include <vector>

#include "content/frame_composition.h"
#include "content/startup_build.h"
#include "gpu/graphics_device.h"

namespace vexa::capture {

class FrameCapture {
public:
    // Throws ToolError when there is no headless device.
    FrameCapture(std::uint32_t width, std::uint32_t height);
    ~FrameCapture();

    // Composes the frame for t and reads it back: width x height RGBA, rows top first.
    const std::vector<std::uint8_t>& frameAt(std::uint32_t t);
    // Seconds spent in frameAt so far: composing, drawing and reading back.
    double renderSeconds() const { return renderSeconds_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

private:
    std::uint32_t width_, height_;
    GraphicsDevice device_;
    std::unique_ptr<StartupBuild> objects_;
    std::unique_ptr<FrameComposition> composition_;
    std::vector<std::uint8_t> pixels_;
    double renderSeconds_ = 0.0;
};

}  // namespace vexa::capture
