#pragma once
// Plays the song: a render thread keeps a two-second looping stream buffer filled, and the
// playback clock tells the pictures how far the music has got. The song itself is rendered
// once into memory by a worker (RenderedSong), block by block as the offline render cuts
// them, so what plays from any position — after a seek, a pause, the end of a loop — is
// exactly what an uninterrupted run plays there. The render thread copies from that memory
// as the play cursor frees room, following the PlaybackSchedule.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "audio/playback_schedule.h"
#include "audio/rendered_song.h"
#include "platform/audio/stream_buffer.h"
#include "platform/samples/sample_services.h"

namespace vexa::audio {

// Milliseconds of audible song time, smooth on the time source and pulled back to the
// audio position whenever the two drift apart by more than half a second. Where the music
// jumps or stands still (a new stretch, or `held`) it follows the audio position at once.
class PlaybackClock {
public:
    explicit PlaybackClock(platform::TimeSource& time) : time_(time) {}
    void start() { previous_ = time_.counter(); }
    // audioFrames: the song frame at the play cursor.
    std::uint32_t musicTime(std::int64_t audioFrames) { return musicTime(audioFrames, stretch_, false); }
    std::uint32_t musicTime(std::int64_t audioFrames, std::uint32_t stretch, bool held);
    // Milliseconds since start on the time source alone (for an output without a device).
    std::uint32_t elapsedMs();

private:
    platform::TimeSource& time_;
    std::int64_t previous_ = 0;
    double seconds_ = 0.0;
    int timeCorrection_ = 0;
    std::uint32_t stretch_ = 0;
};

// Frames a control is laid out ahead of the play cursor: beyond what the sound device may
// already have fetched (SDL takes 1024 frames at a time), and short enough to feel at once.
constexpr int kControlLeadFrames = 2205;  // 50 ms

class RegionWriter;

class AudioOutput {
public:
    // Stepped: no render thread; the buffer is started by startMusic and tests call
    // renderPass themselves.
    enum class Passes { Thread, Stepped };
    // `buffer` may be null: the output then plays nothing and the clock runs on the time
    // source alone (the controls still move it).
    AudioOutput(std::unique_ptr<platform::StreamBuffer> buffer, platform::TimeSource& time,
                Passes passes = Passes::Thread);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Reads the song, fills the buffer with silence, starts rendering the song into memory
    // and starts the render thread; the music starts at `fromMs` once the buffer's silence has
    // played. False when the song is malformed (nothing is started then).
    bool startMusic(std::span<const std::uint8_t> song, const platform::SampleServices& services = {},
                    std::uint32_t fromMs = 0);
    std::uint32_t musicTime();
    // Asks the render thread to stop and waits until it has stopped the buffer.
    void stopMusic();

    // Playback controls (main thread). Each is heard kControlLeadFrames after the play
    // cursor, and the clock follows then. A seek past the rendered part waits, silent and
    // standing still, until the worker gets there.
    void seek(std::uint32_t ms);
    // From what plays when the seek is heard, by `ms` (negative: back), kept in 0..limitMs.
    // Seeks given one after another add up, however soon they follow each other.
    void seekBy(std::int32_t ms, std::uint32_t limitMs);
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // Playing on from endMs goes on at startMs; endMs <= startMs ends the loop.
    void setLoop(std::uint32_t startMs, std::uint32_t endMs);

    // Another song in place of the one playing (main thread): it is rendered into memory
    // beside it and takes over at the first row start of the playing song that is not heard
    // yet once the new song is rendered that far (as `vexa-song play --watch` changes over),
    // the clock going on. A change not yet heard gives way to the newer one. False when the
    // song is malformed (the old one plays on).
    bool replaceSong(std::span<const std::uint8_t> song, const platform::SampleServices& services = {});
    // Call between frames: hands a new song that has rendered far enough to the render
    // thread. True once when a change has taken place since the last call.
    bool songChanged();

    // One pass of the render thread: lays out the controls given since the last pass, then
    // writes what the play cursor has freed. Public so that tests can step it.
    void renderPass();
    // Frames the play cursor has moved past `writePosition` (0 if more than half the buffer).
    int freeFrames(int writePosition);
    std::int64_t framesWritten() const { return framesWritten_.load(); }
    RenderedSong& renderedSong() { return songs_[current_.load(std::memory_order_acquire)]; }

private:
    struct Command {
        enum Kind : std::uint8_t { Seek, SeekBy, Pause, Resume, Loop, ChangeSong } kind;
        std::int64_t a, b;
    };
    static constexpr std::uint32_t commandSlots = 32;

    void threadMain();
    void push(const Command& command);
    void apply(const Command& command);
    // Lays out `frames` positions from the schedule's head into the buffer.
    void write(std::int64_t frames);
    std::uint32_t timeWithoutDevice();
    // The song frames [songFrame, songFrame + n) of `song` into `out`, silence where it has
    // none (past its end, or not rendered yet).
    void putFrames(const RenderedSong& song, std::int64_t songFrame, int n, RegionWriter& out);
    void startRendering(RenderedSong& into, synth::Song song, const platform::SampleServices& services);

    std::unique_ptr<platform::StreamBuffer> buffer_;
    platform::TimeSource& time_;
    Passes passes_;
    PlaybackClock clock_;
    // The song playing and, while a change is under way, the one taking over.
    RenderedSong songs_[2];
    std::atomic<int> current_{0};
    std::vector<std::int64_t> rowStarts_[2];  // each song's row start frames
    int incoming_ = -1;                       // the slot rendering a new song, or -1
    bool changeSent_ = false;                 // its ChangeSong command is out
    std::int64_t changeAt_ = -1;              // render thread: where the incoming song takes over
    std::optional<synth::Song> queued_;       // given while a change was being heard
    platform::SampleServices queuedServices_;
    PlaybackSchedule schedule_;
    std::atomic<int> writePosition_{0};
    std::atomic<std::int64_t> framesWritten_{-platform::kStreamFrames};
    // What plays at the play cursor, as the last pass found it: the song frame (low 32
    // bits), the stretch (31 bits) and whether the song runs there (top bit).
    std::atomic<std::uint64_t> heard_{0};
    std::atomic<bool> playFailed_{false};
    std::atomic<int> stop_{-1};  // 0 running, 1 stop requested, -1 stopped
    std::thread thread_;
    bool started_ = false;

    Command commands_[commandSlots] = {};
    std::atomic<std::uint32_t> commandsPushed_{0};
    std::atomic<std::uint32_t> commandsTaken_{0};
    bool paused_ = false;

    // The clock without a device: base + running time since the anchor.
    std::uint32_t freeBase_ = 0;
    std::uint32_t freeAnchor_ = 0;
    std::uint32_t loopStartMs_ = 0;
    std::uint32_t loopEndMs_ = 0;
};

}  // namespace vexa::audio
