/*
 * Pulls audio out of a SongRenderer, either into one caller buffer or block by block through
 * scratch memory. Both paths first advance past a finished row, then cut the block at the row's
 * end, render it and consume its frames. The renderer holds the song position, so a later call
 * continues where the last one stopped.
 */
#include "synth/offline_render.h"

#include <algorithm>

#include "synth/audio_format.h"

namespace vexa::synth {

OfflineRender::OfflineRender(SongRenderer& renderer, int blockFrames)
    : renderer_(renderer), blockFrames_(std::clamp(blockFrames, 1, kMaxBlockFrames)) {
    renderer_.allocateBuffers();
}

void OfflineRender::render(float* out, std::int64_t frames) {
    while (frames > 0) {
        // A row with nothing left would make n zero, and the loop would make no progress.
        if (renderer_.samplesLeftInRow() <= 0) renderer_.advanceRow();
        // With 700 frames left in the row, blocks of 512 and 2000 frames wanted, the first two
        // cuts are 512 and 188.
        const int n = static_cast<int>(std::min<std::int64_t>({renderer_.samplesLeftInRow(), blockFrames_, frames}));
        renderer_.renderBlock(out, n);
        renderer_.consumeFrames(n);
        out += 2 * static_cast<std::int64_t>(n);
        frames -= n;
        framesRendered_ += n;
    }
}

void OfflineRender::renderBlocks(std::int64_t frames, const BlockSink& consume) {
    while (frames > 0) frames -= renderBlock(frames, consume);
}

int OfflineRender::renderBlock(std::int64_t frames, const BlockSink& consume) {
    if (scratch_.empty()) scratch_.resize(2 * static_cast<std::size_t>(blockFrames_));
    if (renderer_.samplesLeftInRow() <= 0) renderer_.advanceRow();
    const int n = static_cast<int>(std::min<std::int64_t>({renderer_.samplesLeftInRow(), blockFrames_, frames}));
    renderer_.renderBlock(scratch_.data(), n);
    renderer_.consumeFrames(n);
    consume(scratch_.data(), n, renderer_.masterVolume());
    framesRendered_ += n;
    return n;
}

std::vector<float> renderFrames(SongRenderer& renderer, std::int64_t frames, int blockFrames) {
    std::vector<float> out(2 * static_cast<std::size_t>(frames));
    OfflineRender(renderer, blockFrames).render(out.data(), frames);
    return out;
}

}  // namespace vexa::synth
