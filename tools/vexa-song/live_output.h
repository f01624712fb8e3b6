#pragma once
// vexa-song play's render thread: keeps a looping sound buffer filled from a song stream,
// right up to the play cursor, and tells which frame of the stream is being heard.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "audio/song_stream.h"
#include "platform/audio/stream_buffer.h"

namespace vexa::tools::song {

class LiveOutput {
public:
    LiveOutput(std::unique_ptr<platform::StreamBuffer> buffer, audio::SongStream& stream);
    ~LiveOutput();
    LiveOutput(const LiveOutput&) = delete;
    LiveOutput& operator=(const LiveOutput&) = delete;

    // What is added to every piece of the stream before the buffer takes it (a live
    // instrument), on the sound thread; set before start.
    using Mixer = std::function<void(std::int16_t* frames, int count)>;
    void setMixer(Mixer mixer) { mixer_ = std::move(mixer); }
    // Starts the buffer and the thread; false when the device refuses to play.
    bool start();
    void stop();
    // The stream frame being heard now; negative while the first buffer of silence plays.
    std::int64_t heardFrame();

private:
    int freeFrames();
    void pass();
    void read(std::int16_t* frames, int count);

    std::unique_ptr<platform::StreamBuffer> buffer_;
    audio::SongStream& stream_;
    std::vector<std::int16_t> scratch_;  // where a block goes when the buffer refuses a lock
    std::atomic<int> writePosition_{0};
    std::atomic<std::int64_t> written_{0};
    std::atomic<bool> running_{false};
    std::thread thread_;
    Mixer mixer_;
};

}  // namespace vexa::tools::song
