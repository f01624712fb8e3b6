#pragma once
// The audio thread's render loop without the clock: rows advance exactly when they end,
// and each block renders min(samples left in the row, block size, frames left) frames.
#include <cstdint>
#include <functional>
#include <vector>

#include "synth/song_renderer.h"

namespace vexa::synth {

class OfflineRender {
public:
    // `blockFrames` is clamped to 1..44100.
    OfflineRender(SongRenderer& renderer, int blockFrames = 44100);

    // Renders the next `frames` frames (any count) into `out` (2 x frames floats).
    void render(float* out, std::int64_t frames);
    // Renders the next `frames` frames block by block; `consume` receives each block right
    // after it is rendered, while the master volume is the one the block plays with.
    using BlockSink = std::function<void(const float* block, int frames, std::uint8_t masterVolume)>;
    void renderBlocks(std::int64_t frames, const BlockSink& consume);
    // One block of the same sequence: renders the next min(samples left in the row, block
    // size, `frames`) frames (frames > 0), hands them to `consume` and returns their count.
    // Calls of it with the rest of a longer length cut the blocks as one renderBlocks does.
    int renderBlock(std::int64_t frames, const BlockSink& consume);
    std::int64_t framesRendered() const { return framesRendered_; }

private:
    SongRenderer& renderer_;
    int blockFrames_;
    std::vector<float> scratch_;
    std::int64_t framesRendered_ = 0;
};

// Convenience for tests and tools: renders `frames` frames of a song from its start.
std::vector<float> renderFrames(SongRenderer& renderer, std::int64_t frames, int blockFrames = 44100);

}  // namespace vexa::synth
