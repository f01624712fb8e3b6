#pragma once
// What the stream plays where. Stream positions count the frames in the order they are
// written into the looping buffer (each is heard one buffer length after it is written);
// the schedule lays out, position by position, which song frame plays there: the song runs
// on, stands still (paused, or waiting for a part of the song not rendered yet), jumps (a
// seek, the end of a loop) and goes on silently past the end of the rendered song. Each
// such change is kept until it has been heard, so the clock can tell what plays at the
// play cursor. Used by the audio thread only; nothing here allocates.
#include <cstdint>

namespace vexa::audio {

// The first frame of presentation millisecond `ms`: floor(ms x 44.1). The clock turns that
// frame back into `ms` (frames / 44.1 truncated).
constexpr std::int64_t frameAtMs(std::uint32_t ms) { return static_cast<std::int64_t>(ms) * 441 / 10; }
// The first frame the clock reads as `ms`: ceil(ms x 44.1). frameAtMs(ms) lies up to one frame
// before it where ms x 44.1 is not whole, and reads as ms - 1 (a seek lands here, so that a
// paused picture shows the very millisecond asked for, as a capture's frame does).
constexpr std::int64_t firstFrameReadAs(std::uint32_t ms) { return (static_cast<std::int64_t>(ms) * 441 + 9) / 10; }

// What is heard at one stream position. While the song stands still, `songFrame` is the
// frame that plays when it runs again. `stretch` changes at every change of the schedule.
struct HeardState {
    std::int64_t songFrame = 0;
    bool running = false;
    std::uint32_t stretch = 0;
};

class PlaybackSchedule {
public:
    // Standing still at `songFrame` before position 0, running from there on.
    void reset(std::int64_t songFrame);

    // Lays out the next `frames` positions from the head and hands them to `emit` as runs,
    // emit(songFrame, count) for song frames and emit(-1, count) for silence. `ready` song
    // frames exist in memory, which ends at `length`: after it the song time runs silently.
    template <class Emit>
    void produce(int frames, std::int64_t ready, std::int64_t length, Emit&& emit);

    // The position the next produce starts at.
    std::int64_t head() const { return head_; }
    // Makes an earlier `position` the head again: what was laid out from there on (not yet
    // heard) is dropped and will be laid out anew.
    void rewind(std::int64_t position);

    // Commands; they take effect at the head.
    void seek(std::int64_t songFrame);
    // The song frame at the head (what a relative seek starts from).
    std::int64_t headSong() const { return headSong_; }
    void setPaused(bool paused);
    // Playing on from `end` goes on at `start`; end <= start: no loop.
    void setLoop(std::int64_t start, std::int64_t end);

    HeardState heardAt(std::int64_t position) const;
    // Drops the changes before the one in effect at `position` (the play cursor, which
    // only moves forward).
    void forget(std::int64_t position);

private:
    struct Change {
        std::int64_t position;
        std::int64_t songFrame;
        bool running;
        std::uint32_t stretch;
    };
    static constexpr int capacity = 64;

    void mark(bool running);
    const Change& change(int i) const { return changes_[(first_ + i) % capacity]; }

    Change changes_[capacity] = {};
    int first_ = 0;
    int count_ = 0;
    std::int64_t initialSong_ = 0;
    std::int64_t head_ = 0;
    std::int64_t headSong_ = 0;
    bool paused_ = false;
    bool jumped_ = false;
    std::int64_t loopStart_ = 0;
    std::int64_t loopEnd_ = 0;
    std::uint32_t stretch_ = 0;
};

template <class Emit>
void PlaybackSchedule::produce(int frames, std::int64_t ready, std::int64_t length, Emit&& emit) {
    std::int64_t remaining = frames;
    while (remaining > 0) {
        if (paused_ || (headSong_ < length && headSong_ >= ready)) {
            mark(false);
            emit(std::int64_t{-1}, static_cast<int>(remaining));
            head_ += remaining;
            return;
        }
        if (loopEnd_ > loopStart_ && headSong_ >= loopEnd_) {
            headSong_ = loopStart_;
            jumped_ = true;
            continue;
        }
        mark(true);
        std::int64_t n = remaining;
        if (loopEnd_ > loopStart_ && loopEnd_ - headSong_ < n) n = loopEnd_ - headSong_;
        if (headSong_ < length) {
            if (ready - headSong_ < n) n = ready - headSong_;
            emit(headSong_, static_cast<int>(n));
        } else {
            emit(std::int64_t{-1}, static_cast<int>(n));
        }
        headSong_ += n;
        head_ += n;
        remaining -= n;
    }
}

}  // namespace vexa::audio
