#pragma once
// The ffmpeg command-line program as the video encoder. Each chunk of frames (see
// FrameSchedule) is encoded by an encoder of its own: raw RGBA frames go down a pipe to
// ffmpeg, which writes H.264 with a fixed thread count (x264's output depends on it) and
// bit-exact flags, so the same frames give the same file on every machine. The chunks are
// then joined without re-encoding, with the soundtrack encoded once as AAC.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/vexa-capture/child_process.h"

namespace vexa::capture {

struct VideoFormat {
    std::uint32_t width = 0, height = 0, fps = 30;
};

// The muxer for an output file name by its extension, or "" for one ffmpeg is not asked to
// write here.
std::string containerFor(const std::string& path);

class ChunkEncoder {
public:
    // Starts ffmpeg writing one chunk, video only, to `path` (an MP4 file); throws ToolError
    // when it cannot be started.
    ChunkEncoder(const VideoFormat& format, const std::string& path);
    // One frame of width x height x 4 bytes; throws ToolError when ffmpeg has gone.
    void writeFrame(const std::uint8_t* rgba, std::size_t bytes);
    // Ends the input; ffmpeg finishes the file on its own while the next chunk renders.
    void closeInput() { ffmpeg_.closeStdin(); }
    // Waits for ffmpeg; throws ToolError unless it wrote the file.
    void finish();

private:
    ChildProcess ffmpeg_;
};

// Joins videos (chunks, or segments joined from chunks) in order without re-encoding them,
// adding the soundtrack when `audioPath` is not empty, and writes `outputPath` as
// `container`. `listPath` is a scratch file for ffmpeg's list of inputs.
void joinVideos(const std::vector<std::string>& parts, const std::string& audioPath, const std::string& container,
                const std::string& listPath, const std::string& outputPath);

// The number of frames of a video's first video stream and its size, through ffprobe.
struct VideoFacts {
    std::int64_t frames = 0;
    std::uint32_t width = 0, height = 0;
};
VideoFacts probeVideo(const std::string& path);

}  // namespace vexa::capture
