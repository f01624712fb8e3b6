// vexa-capture: the presentation rendered offline at fixed times, to a video with its
// soundtrack (through ffmpeg) or to numbered PNGs. The same command gives the same frames.
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/common/output_file.h"
#include "tools/common/progress.h"
#include "tools/common/tool_error.h"
#include "tools/vexa-capture/capture_options.h"
#include "tools/vexa-capture/ffmpeg_encoder.h"
#include "tools/vexa-capture/frame_capture.h"
#include "tools/vexa-capture/frame_schedule.h"
#include "tools/vexa-capture/png_frames.h"
#include "tools/vexa-capture/soundtrack.h"
#include "version/program_version.h"

namespace {

using namespace vexa;
using namespace vexa::capture;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The soundtrack lives in a temporary file only while ffmpeg reads it.
struct TemporaryFile {
    std::string path;
    ~TemporaryFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

void captureFrames(FrameCapture& capture, const FrameSchedule& schedule, const std::string& label,
                   const std::function<void(std::int64_t, const std::vector<std::uint8_t>&)>& consume) {
    tools::Progress progress(label, schedule.frameCount());
    const auto start = Clock::now();
    for (std::int64_t k = schedule.firstFrame; k < schedule.endFrame; ++k) {
        consume(k, capture.frame(schedule, k));
        progress.update(k - schedule.firstFrame + 1);
    }
    progress.finish();
    if (::isatty(2)) {
        const double frames = static_cast<double>(schedule.frameCount());
        std::fprintf(stderr, "%lld frames in %.1f s: %.0f ms a frame, %.0f ms of it rendering\n",
                     static_cast<long long>(schedule.frameCount()), secondsSince(start),
                     1000.0 * secondsSince(start) / frames, 1000.0 * capture.renderSeconds() / frames);
    }
}

void writeVideo(FrameCapture& capture, const CaptureOptions& o, const FrameSchedule& schedule) {
    tools::OutputFile output(o.output);
    TemporaryFile audio{(std::filesystem::temp_directory_path() /
                         ("vexa-capture-" + std::to_string(::getpid()) + ".wav")).string()};
    writeSoundtrack(audio.path, schedule);
    FfmpegEncoder encoder;
    encoder.start({o.width, o.height, o.fps, containerFor(o.output)}, audio.path, output.temporaryPath());
    captureFrames(capture, schedule, "capturing " + o.output,
                  [&](std::int64_t, const std::vector<std::uint8_t>& frame) { encoder.writeFrame(frame.data(), frame.size()); });
    encoder.finish();
    output.commit();
}

void writePngs(FrameCapture& capture, const CaptureOptions& o, const FrameSchedule& schedule) {
    std::error_code error;
    std::filesystem::create_directories(o.framesDir, error);
    if (error) throw tools::failure("cannot make " + o.framesDir + ": " + error.message());
    captureFrames(capture, schedule, "capturing into " + o.framesDir,
                  [&](std::int64_t k, const std::vector<std::uint8_t>& frame) {
                      writeFramePng(framePngPath(o.framesDir, k), frame.data(), o.width, o.height);
                  });
}

int run(const CaptureOptions& o) {
    const FrameSchedule schedule = scheduleFrames(o.fps, o.fromMs, o.toMs);
    if (schedule.frameCount() == 0)
        throw tools::badInput("no frame falls in " + std::to_string(o.fromMs) + ".." + std::to_string(o.toMs) +
                              " ms at " + std::to_string(o.fps) + " fps");
    const auto start = Clock::now();
    FrameCapture capture(o.width, o.height);
    if (::isatty(2)) std::fprintf(stderr, "start-up build: %.1f s\n", secondsSince(start));
    if (o.output.empty())
        writePngs(capture, o, schedule);
    else
        writeVideo(capture, o, schedule);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (vexa::printVersionIfAsked(argc, argv, "vexa-capture")) return 0;
    CaptureOptions options;
    std::string message;
    switch (parseCaptureOptions(argc, argv, options, message)) {
    case ParseOutcome::Help:
        std::fputs(message.c_str(), stdout);
        return 0;
    case ParseOutcome::BadInput:
        std::fprintf(stderr, "vexa-capture: %s\n", message.c_str());
        return tools::kExitBadInput;
    case ParseOutcome::Run:
        break;
    }
    try {
        return run(options);
    } catch (const tools::ToolError& e) {
        std::fprintf(stderr, "vexa-capture: %s\n", e.what());
        return e.exitCode();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vexa-capture: %s\n", e.what());
        return tools::kExitFailure;
    }
}
