#pragma once
// The ffmpeg command-line program as the video encoder: raw RGBA frames go down a pipe to
// its standard input, the soundtrack comes from a WAV file, and the result is muxed into
// the output (H.264 + AAC). Bit-exact flags keep the same frames giving the same file.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vexa::capture {

struct VideoFormat {
    std::uint32_t width = 0, height = 0, fps = 30;
    std::string container;  // ffmpeg muxer name: "mp4", "matroska", "mov"
};

// The muxer for an output file name by its extension, or "" for one ffmpeg is not asked to
// write here.
std::string containerFor(const std::string& path);

class FfmpegEncoder {
public:
    FfmpegEncoder() = default;
    ~FfmpegEncoder();
    FfmpegEncoder(const FfmpegEncoder&) = delete;
    FfmpegEncoder& operator=(const FfmpegEncoder&) = delete;

    // Starts ffmpeg writing `outputPath`; throws ToolError when it cannot be started.
    void start(const VideoFormat& format, const std::string& audioPath, const std::string& outputPath);
    // One frame of width x height x 4 bytes; throws ToolError when ffmpeg has gone.
    void writeFrame(const std::uint8_t* rgba, std::size_t bytes);
    // Closes the pipe and waits; throws ToolError unless ffmpeg ended successfully.
    void finish();

private:
    int pipe_ = -1;
    pid_t pid_ = -1;
};

}  // namespace vexa::capture
