/*
 * Sends the frames of a chunk either to PNG files or down a pipe to an encoder of the chunk's own.
 * After render() returns, that encoder may still be writing its file; the next render() or the
 * closing finish() waits for it and reports its failure.
 */
#include "tools/vexa-capture/chunk_renderer.h"

#include <cstdio>

#include "tools/common/png_file.h"
#include "tools/vexa-capture/png_frames.h"

namespace vexa::capture {

// The zero padding makes names sort in chunk order: chunk 7 is chunk-000007.mp4.
std::string chunkPath(const std::string& dir, std::int64_t c) {
    char name[32];
    std::snprintf(name, sizeof name, "chunk-%06lld.mp4", static_cast<long long>(c));
    return dir + "/" + name;
}

ChunkRenderer::ChunkRenderer(FrameCapture& capture, const FrameSchedule& schedule, ChunkOutput output)
    : capture_(capture), schedule_(schedule), output_(std::move(output)) {}

ChunkRenderer::~ChunkRenderer() = default;  // an unfinished encoder is waited for, its file abandoned

void ChunkRenderer::render(std::int64_t c, const std::function<void()>& frameDone) {
    const FrameRange frames = schedule_.chunk(c);
    if (!output_.framesDir.empty()) {
        for (std::int64_t k = frames.begin; k < frames.end; ++k) {
            tools::writePng(framePngPath(output_.framesDir, k), capture_.frame(schedule_, k).data(), capture_.width(),
                            capture_.height());
            frameDone();
        }
        return;
    }
    auto encoder = std::make_unique<ChunkEncoder>(VideoFormat{capture_.width(), capture_.height(), schedule_.fps},
                                                  chunkPath(output_.chunkDir, c));
    for (std::int64_t k = frames.begin; k < frames.end; ++k) {
        // This refers to the capture's one buffer, which the next frame overwrites; writeFrame()
        // has handed over all the bytes when it returns.
        const auto& pixels = capture_.frame(schedule_, k);
        encoder->writeFrame(pixels.data(), pixels.size());
        frameDone();
    }
    encoder->closeInput();
    // The encoder before must be finished explicitly: replacing it would also wait for it, but in
    // a destructor that drops the exit code, so a failed chunk would pass unnoticed. It also
    // limits the ffmpeg processes to two at a time.
    if (finishing_) finishing_->finish();
    finishing_ = std::move(encoder);
}

void ChunkRenderer::finish() {
    if (finishing_) finishing_->finish();
    finishing_.reset();
}

}  // namespace vexa::capture
