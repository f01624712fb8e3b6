#pragma once
// The song as a stream of 16-bit frames for a live sound buffer. Blocks are cut exactly as the
// offline render cuts them (a row starts when the previous one ends; each block is
// min(frames left in the row, block size)), whatever room the sound buffer has; the buffer
// then takes the frames in pieces of any size. So what is heard equals the offline render
// sample for sample: where blocks fall changes the sound (unison phases carry over).
//
// A second renderer can be offered while the stream runs (a recompiled song, for instance);
// the stream changes over to it at the first row start where both renderers stand at the same
// row, so the change has no gap. Offering and taking back renderers are lock-free; the stream
// never allocates or frees memory itself after `start`. It renders on the thread that reads
// it (the audio thread) alone: renderers given to it are set to one thread, so that thread
// never waits for a helper.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "synth/song_renderer.h"

namespace vexa::audio {

class SongStream {
public:
    explicit SongStream(int blockFrames = 44100);
    ~SongStream();
    SongStream(const SongStream&) = delete;
    SongStream& operator=(const SongStream&) = delete;

    // Streams `renderer`, which stands at the start of a row (see `renderForwardTo`); the first
    // `skipFrames` frames from there are rendered but not streamed.
    void start(std::unique_ptr<synth::SongRenderer> renderer, std::int64_t skipFrames = 0);
    // The next `frames` frames (interleaved stereo) into `out`.
    void read(std::int16_t* out, int frames);

    // The row the stream renders now, counted as `SongRenderer::rowCounter` (1 while the
    // first row plays). Safe from any thread.
    int renderRow() const { return renderRow_.load(std::memory_order_acquire); }

    // Offers a renderer standing at the start of a row. False when one is offered already.
    // The stream takes it when it reaches that row, refuses it when it is past it already.
    bool offer(std::unique_ptr<synth::SongRenderer> renderer);
    enum class OfferState { none, waiting, taken, refused };
    OfferState offerState() const { return offerState_.load(std::memory_order_acquire); }
    // After `taken`: the renderer that played before; after `refused`: the one offered, to be
    // rendered further and offered again. Resets the state to `none`.
    std::unique_ptr<synth::SongRenderer> takeBack();
    // How many times the stream changed renderer.
    int changes() const { return changes_.load(std::memory_order_acquire); }

    // Where rows started, in frames of the stream (counted from the first frame streamed
    // after `start`, a skipped part counting negative): the row of a frame that was streamed
    // at most a few hundred rows ago. -1 before the first row.
    int rowAtStreamFrame(std::int64_t frame) const;
    std::int64_t framesStreamed() const { return streamed_.load(std::memory_order_acquire); }

private:
    void renderNextBlock();
    void changeOverIfOffered();

    int blockFrames_;
    std::unique_ptr<synth::SongRenderer> renderer_;
    std::vector<float> scratch_;
    std::vector<std::int16_t> pcm_;
    int pcmOffset_ = 0;  // frames of pcm_ already streamed
    int pcmFrames_ = 0;  // frames of pcm_ in all
    std::int64_t skip_ = 0;
    std::int64_t blockStart_ = 0;  // stream frame of pcm_'s first frame
    std::atomic<std::int64_t> streamed_{0};
    std::atomic<int> renderRow_{0};

    std::atomic<synth::SongRenderer*> offered_{nullptr};
    std::atomic<synth::SongRenderer*> returned_{nullptr};
    std::atomic<OfferState> offerState_{OfferState::none};
    std::atomic<int> changes_{0};

    // Row starts, packed as stream frame (40 bits, offset so that negative frames fit) and row.
    static constexpr int kHistory = 512;
    std::array<std::atomic<std::uint64_t>, kHistory> rowStarts_{};
    std::atomic<std::uint32_t> rowStartCount_{0};
};

// Renders `renderer`, which stands at the start of a row (fresh from construction, or
// after an earlier call), on to the start of the zero-based row `row` with the offline
// render's block rule, so that streaming it from there sounds as the offline render does.
// `cancel`, when given, is looked at before each block (a block is at most a row): once it
// is set the render stops there and false is returned, the renderer left mid-way.
bool renderForwardTo(synth::SongRenderer& renderer, std::uint32_t row, const std::atomic<bool>* cancel = nullptr,
                     int blockFrames = 44100);

}  // namespace vexa::audio
