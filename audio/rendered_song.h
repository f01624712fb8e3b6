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

class RenderedSong {
public:
    RenderedSong() = default;
    ~RenderedSong();
    RenderedSong(const RenderedSong&) = delete;
    RenderedSong& operator=(const RenderedSong&) = delete;

    // Allocates `frames` frames and starts the worker that renders them from the start of
    // the song, in order. Called once.
    void start(synth::Song song, const synth::SampleServices& services, std::int64_t frames);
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
    void renderAll(synth::Song song, synth::SampleServices services);

    std::vector<std::int16_t> samples_;
    std::int64_t length_ = 0;
    std::atomic<std::int64_t> ready_{0};
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

}  // namespace vexa::audio
