#pragma once
// Plays the song: a render thread keeps a two-second looping stream buffer filled with
// freshly rendered blocks, and the playback clock tells the pictures how far the music has got.
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "platform/audio/stream_buffer.h"
#include "platform/samples/sample_services.h"
#include "synth/song_renderer.h"

namespace vexa::audio {

// steady_clock in nanoseconds: the time source where the platform has no counter of its own.
class SteadyTimeSource : public TimeSource {
public:
    std::int64_t counter() override;
    std::int64_t frequency() override { return 1000000000; }
};

// Milliseconds of audible song time, smooth on the time source and pulled back to the
// audio position whenever the two drift apart by more than half a second.
class PlaybackClock {
public:
    explicit PlaybackClock(TimeSource& time) : time_(time) {}
    void start() { previous_ = time_.counter(); }
    // audioFrames: frames written plus frames already played since the last write.
    std::uint32_t musicTime(std::int64_t audioFrames);
    // Milliseconds since start on the time source alone (for an output without a device).
    std::uint32_t elapsedMs();

private:
    TimeSource& time_;
    std::int64_t previous_ = 0;
    double seconds_ = 0.0;
    int timeCorrection_ = 0;
};

class AudioOutput {
public:
    // `buffer` may be null: the output then plays nothing and the clock runs on the time
    // source alone.
    AudioOutput(std::unique_ptr<StreamBuffer> buffer, TimeSource& time);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Reads the song, fills the buffer with silence and starts the render thread. False
    // when the song is malformed (nothing is started then).
    bool startMusic(std::span<const std::uint8_t> song, const synth::SampleServices& services = {});
    std::uint32_t musicTime();
    // Asks the render thread to stop and waits until it has stopped the buffer.
    void stopMusic();

    // One pass of the render thread: renders and writes what has been played. Public so that
    // tests can step the thread's logic without a thread.
    void renderPass();
    // Frames the play cursor has moved past `writePosition` (0 if more than half the buffer).
    int freeFrames(int writePosition);
    std::int64_t framesWritten() const { return framesWritten_.load(); }

private:
    void threadMain();

    std::unique_ptr<StreamBuffer> buffer_;
    TimeSource& time_;
    PlaybackClock clock_;
    std::unique_ptr<synth::SongRenderer> renderer_;
    std::vector<float> scratch_;
    std::atomic<int> writePosition_{0};
    std::atomic<std::int64_t> framesWritten_{-kStreamFrames};
    std::atomic<bool> writing_{false};
    std::atomic<bool> playFailed_{false};
    std::atomic<int> stop_{-1};  // 0 running, 1 stop requested, -1 stopped
    std::thread thread_;
    bool started_ = false;
};

}  // namespace vexa::audio
