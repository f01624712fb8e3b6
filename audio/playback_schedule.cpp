#include "audio/playback_schedule.h"

namespace vexa::audio {

void PlaybackSchedule::reset(std::int64_t songFrame) {
    first_ = count_ = 0;
    initialSong_ = headSong_ = songFrame;
    head_ = 0;
    paused_ = jumped_ = false;
    loopStart_ = loopEnd_ = 0;
}

void PlaybackSchedule::mark(bool running) {
    if (!jumped_ && count_ > 0 && change(count_ - 1).running == running) return;
    jumped_ = false;
    if (count_ == capacity) {  // the oldest change goes; the cursor has long passed it
        first_ = (first_ + 1) % capacity;
        --count_;
    }
    changes_[(first_ + count_) % capacity] = {head_, headSong_, running, ++stretch_};
    ++count_;
}

HeardState PlaybackSchedule::heardAt(std::int64_t position) const {
    for (int i = count_; i-- > 0;) {
        const Change& c = change(i);
        if (c.position > position) continue;
        return {c.songFrame + (c.running ? position - c.position : 0), c.running, c.stretch};
    }
    return {initialSong_, false, 0};
}

void PlaybackSchedule::rewind(std::int64_t position) {
    if (position >= head_) return;
    // A change made at `position` itself (an earlier command whose stretch has not been
    // heard yet) stays: the state there is the one it set.
    headSong_ = heardAt(position).songFrame;
    while (count_ > 0 && change(count_ - 1).position > position) --count_;
    head_ = position;
}

void PlaybackSchedule::seek(std::int64_t songFrame) {
    headSong_ = songFrame < 0 ? 0 : songFrame;
    jumped_ = true;
}

void PlaybackSchedule::setPaused(bool paused) { paused_ = paused; }

void PlaybackSchedule::setLoop(std::int64_t start, std::int64_t end) {
    loopStart_ = start;
    loopEnd_ = end > start ? end : start;
}

void PlaybackSchedule::forget(std::int64_t position) {
    while (count_ > 1 && change(1).position <= position) {
        first_ = (first_ + 1) % capacity;
        --count_;
    }
}

}  // namespace vexa::audio
