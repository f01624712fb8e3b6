#pragma once
// The song as a listener hears it, rendered once into memory by a worker thread: the offline
// render's blocks (rows advance exactly when they end, blocks of at most 44100 frames) with
// the master volume of each block, as 16-bit stereo frames. Since every frame is rendered by
// the one sequence an uninterrupted run follows, any position can be played from memory and
// sounds exactly as it does at that point of an uninterrupted run.
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "platform/samples/sample_services.h"
#include "synth/song.h"

namespace vexa::audio {

// The threads the presentation renders its song on, for a machine with `cores` cores: one,
// and a second one from eight cores on. One core renders the compiled-in song at 50-90x real
// time, so the worker is ahead of the play cursor from its first block whatever the count;
// more threads only make the whole song ready sooner (for an early seek far ahead), and while
// the song renders they take cores from the frame loop and the graphics driver, which on a
// small machine need them. The helper stops when the song is rendered. The audio thread never
// renders: it copies from memory, so it waits for no worker.
int playerRenderThreads(int cores);

class RenderedSong {
public:
    RenderedSong() = default;
    ~RenderedSong();
    RenderedSong(const RenderedSong&) = delete;
    RenderedSong& operator=(const RenderedSong&) = delete;

    // Allocates `frames` frames and starts the worker that renders them from the start of
    // the song, in order, on `threads` threads (its own included; the bytes are the same for
    // any count). A song already started is stopped first.
    void start(synth::Song song, const platform::SampleServices& services, std::int64_t frames, int threads = 1);
    // Asks the worker to stop after its current block and waits for it.
    void stop();
    // Waits until every frame is rendered (or the worker was stopped).
    void wait();

    std::int64_t length() const { return length_; }
    // Frames rendered so far: frames below this count may be read from any thread.
    std::int64_t ready() const { return ready_.load(std::memory_order_acquire); }
    // Interleaved left/right samples of frame `frame`.
    const std::int16_t* frame(std::int64_t frame) const { return samples_.data() + 2 * frame; }

private:
    void renderAll(synth::Song song, platform::SampleServices services, int threads);

    std::vector<std::int16_t> samples_;
    std::int64_t length_ = 0;
    std::atomic<std::int64_t> ready_{0};
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

}  // namespace vexa::audio
