/*
 * Sets up the presentation on a headless device and turns frame numbers of a schedule into pixels.
 * The constructor works in order from sources to device to built objects to composition, each step
 * using the ones before it. All frames share one pixel buffer, so the reference frame() returns
 * shows the new picture after the next call.
 */
#include "tools/vexa-capture/frame_capture.h"

#include <chrono>
#include <string>

#include "tools/common/tool_error.h"

namespace vexa::capture {

FrameCapture::FrameCapture(const CaptureSettings& settings) : width_(settings.width), height_(settings.height) {
    loadSources(settings, sources_);
    std::string error;
    if (!device_.createHeadless(width_, height_, error)) throw tools::failure("no graphics device: " + error);
    objects_ = std::make_unique<StartupBuild>(device_);
    // The texts have to be in place before build(), whose compile failures are read from
    // programFailures below.
    for (const shaders::ProgramRow& row : shaders::programs())
        objects_->programTexts[shaders::index(row.id)] = sources_.programs.text(row.id);
    objects_->build(renderSizeFor(static_cast<std::int32_t>(width_), static_cast<std::int32_t>(height_)));
    if (!objects_->programFailures.empty()) {
        const StartupBuild::ProgramFailure& failure = objects_->programFailures.front();
        throw tools::ToolError(tools::kExitBadInput,
                               locatedCompilerMessage(sources_.programs.path(failure.program), failure.log), true);
    }
    composition_ = std::make_unique<FrameComposition>(*objects_);
    composition_->warmUp();
    composition_->setTimeline(sources_.timeline);
    // The cast comes first so that the product is computed in size_t: 1920 x 1080 x 4 is 8294400
    // bytes.
    pixels_.resize(static_cast<std::size_t>(width_) * height_ * 4);
}

FrameCapture::~FrameCapture() {
    // The presentation's shutdown order, without music to stop in between.
    objects_->releasePipelineStates();
    objects_->releaseAll();
    composition_.reset();
    device_.destroy();
}

const std::vector<std::uint8_t>& FrameCapture::frame(const FrameSchedule& schedule, std::int64_t k) {
    const auto start = std::chrono::steady_clock::now();
    // Consecutive calls compose one frame each. Asking for frame 120 after frame 59 composes 119
    // and then 120; frame 0 has nothing before it.
    if (k > 0 && lastFrame_ != k - 1) composition_->compose(schedule.timeOf(k - 1));
    composition_->compose(schedule.timeOf(k));
    lastFrame_ = k;
    // The read-back waits for the GPU, so the time includes all of the frame's drawing.
    if (!device_.readBackBuffer(pixels_.data(), pixels_.size())) throw tools::failure("cannot read the frame back");
    renderSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return pixels_;
}

}  // namespace vexa::capture
