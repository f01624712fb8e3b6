/*
 * Renders a whole song into one array on a worker thread and raises a frame count after each
 * block, so the finished part can be read while the rest is still being made.
 */
#include "audio/rendered_song.h"

#include "audio/sample_conversion.h"
#include "synth/offline_render.h"
#include "synth/song_renderer.h"

namespace vexa::audio {

int playerRenderThreads(int cores) { return cores >= 8 ? 2 : 1; }

RenderedSong::~RenderedSong() { stop(); }

void RenderedSong::start(synth::Song song, const platform::SampleServices& services, std::int64_t frames, int threads) {
    // The old worker writes into `samples_`, so it has to be joined before the array is resized.
    stop();
    stop_ = false;
    ready_.store(0, std::memory_order_release);
    length_ = frames > 0 ? frames : 0;
    samples_.assign(2 * static_cast<std::size_t>(length_), 0);
    worker_ = std::thread(
        [this, song = std::move(song), services, threads]() mutable { renderAll(std::move(song), services, threads); });
}

void RenderedSong::renderAll(synth::Song song, platform::SampleServices services, int threads) {
    synth::SongRenderer renderer(std::move(song), services);
    renderer.allocateBuffers();
    renderer.setThreads(threads);
    synth::OfflineRender offline(renderer);
    std::int64_t done = 0;
    while (done < length_ && !stop_.load(std::memory_order_relaxed)) {
        // `done` grows after the callback has returned: with 1000 frames done, the block is
        // written from sample 2000 on.
        done += offline.renderBlock(length_ - done, [&](const float* block, int n, std::uint8_t volume) {
            convertToPcm16(block, samples_.data() + 2 * done, 2 * n, volume);
        });
        // Stored after the samples, with release, so whoever loads this count also sees them.
        ready_.store(done, std::memory_order_release);
    }
}

void RenderedSong::stop() {
    stop_ = true;
    wait();
}

void RenderedSong::wait() {
    if (worker_.joinable()) worker_.join();
}

}  // namespace vexa::audio
