/*
 * Plays a rendered song through a circular sound buffer and tells which time of the music is being
 * heard. The controlling side starts the rendering and sends seeks, pauses, loops and song changes
 * through a command ring. Each render pass takes the commands, lays out anew what is not yet
 * heard, fills what the play cursor has freed and publishes the heard state, which the clock
 * follows. Two song slots let a new song render while the old one plays. Without a playing buffer
 * the time runs on the clock alone.
 */
#include "audio/audio_output.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "synth/song.h"
#include "synth/song_timing.h"

namespace vexa::audio {

// Time advances by the counter, which is smoother than the audio position, and the audio position
// only corrects it when the two drift too far apart.
std::uint32_t PlaybackClock::musicTime(std::int64_t audioFrames, std::uint32_t stretch, bool held) {
    double audioMs = static_cast<double>(audioFrames) / static_cast<double>(44.1f);
    if (audioMs < 0) audioMs = 0;
    const std::int64_t audio = static_cast<std::int64_t>(audioMs);
    // Returns before the counter is read, so the time spent waiting here is added by the first
    // later call that gets past this line.
    if (audio == 0) return 0;
    const std::int64_t now = time_.counter();
    seconds_ += static_cast<double>(now - previous_) / static_cast<double>(time_.frequency());
    previous_ = now;
    std::int64_t ms = static_cast<std::int64_t>(seconds_ * 1000.0 - 2000.0 + timeCorrection_);
    if (ms < 0) ms = 0;
    if (held || stretch != stretch_) {
        // A jump or a stop: the clock takes the audio position now, not half a second later.
        timeCorrection_ += static_cast<int>(audio - ms);
        stretch_ = stretch;
        return static_cast<std::uint32_t>(audio);
    }
    // The correction takes effect from the next call: with audio at 10000 and ms at 9400 this call
    // still returns 9400, and 600 is added from then on.
    if (ms - audio > 500 || audio - ms > 500) timeCorrection_ += static_cast<int>(audio - ms);
    return static_cast<std::uint32_t>(ms);
}

// Advances the same seconds_ and previous_ as musicTime, but applies neither its offset nor its
// correction.
std::uint32_t PlaybackClock::elapsedMs() {
    const std::int64_t now = time_.counter();
    seconds_ += static_cast<double>(now - previous_) / static_cast<double>(time_.frequency());
    previous_ = now;
    return static_cast<std::uint32_t>(seconds_ * 1000.0);
}

namespace {

// Song frame, stretch and running flag share one 64-bit value so that a reader gets all three from
// the same pass. The frame goes through uint32_t first; otherwise the sign bits of a negative
// frame such as -1 would overwrite the upper half.
std::uint64_t packHeard(const HeardState& h) {
    return static_cast<std::uint32_t>(h.songFrame) | static_cast<std::uint64_t>(h.stretch & 0x7FFFFFFFu) << 32 |
           static_cast<std::uint64_t>(h.running) << 63;
}

HeardState unpackHeard(std::uint64_t v) {
    return {static_cast<std::int32_t>(static_cast<std::uint32_t>(v)), (v >> 63) != 0,
            static_cast<std::uint32_t>(v >> 32) & 0x7FFFFFFFu};
}

int bufferFrame(std::int64_t position) {
    // The remainder takes the sign of the position, so -1 has to be moved up to kStreamFrames - 1.
    const std::int64_t m = position % platform::kStreamFrames;
    return static_cast<int>(m < 0 ? m + platform::kStreamFrames : m);
}

}  // namespace

// Copies frames into a locked region, the part before the wrap first.
class RegionWriter {
public:
    // Keeps a reference, so the region must outlive the writer. Successive calls to put continue
    // where the last one ended.
    explicit RegionWriter(const platform::LockedRegion& region) : region_(region) {}
    // `samples` null writes silence.
    void put(const std::int16_t* samples, int frames) {
        std::uint32_t bytes = static_cast<std::uint32_t>(frames) * platform::kBytesPerFrame;
        while (bytes > 0) {
            // The offset runs over both parts as if they were one: with 100 bytes before the wrap
            // and 60 after, writing 120 puts 100 in the first and 20 in the second.
            const bool first = offset_ < region_.firstBytes;
            std::uint8_t* base = static_cast<std::uint8_t*>(first ? region_.first : region_.second);
            const std::uint32_t at = first ? offset_ : offset_ - region_.firstBytes;
            const std::uint32_t room = (first ? region_.firstBytes : region_.secondBytes) - at;
            const std::uint32_t n = bytes < room ? bytes : room;
            // Ends the loop when a part is missing or full; the remaining frames are dropped.
            if (base == nullptr || n == 0) return;
            if (samples != nullptr) {
                std::memcpy(base + at, samples, n);
                samples += n / sizeof(std::int16_t);
            } else {
                std::memset(base + at, 0, n);
            }
            offset_ += n;
            bytes -= n;
        }
    }

private:
    const platform::LockedRegion& region_;
    std::uint32_t offset_ = 0;
};

AudioOutput::AudioOutput(std::unique_ptr<platform::StreamBuffer> buffer, platform::TimeSource& time, Passes passes)
    : buffer_(std::move(buffer)), time_(time), passes_(passes), clock_(time) {}

AudioOutput::~AudioOutput() { stopMusic(); }

// Returns false, with nothing changed, when music is already started or the song cannot be read.
bool AudioOutput::startMusic(std::span<const std::uint8_t> song, const platform::SampleServices& services,
                             std::uint32_t fromMs) {
    if (started_) return false;
    synth::SongReadResult result = synth::readSong(song);
    if (!result) return false;
    if (buffer_) {
        platform::LockedRegion region;
        // Silence replaces whatever the buffer held, since playing starts before the first pass
        // has written to it.
        if (buffer_->lock(0, platform::kStreamBytes, region)) {
            std::memset(region.first, 0, region.firstBytes);
            if (region.second) std::memset(region.second, 0, region.secondBytes);
            buffer_->unlock(region);
        }
    }
    current_ = 0;
    startRendering(songs_[0], std::move(*result.song), services);
    const std::int64_t from = frameAtMs(fromMs);
    schedule_.reset(from);
    // The heard state has to be in place before the thread starts, as musicTime may be asked
    // before the first pass.
    heard_ = packHeard(schedule_.heardAt(-1));
    freeBase_ = fromMs;
    started_ = true;
    stop_ = 0;
    if (buffer_ && passes_ == Passes::Thread) thread_ = std::thread([this] { threadMain(); });
    if (buffer_ && passes_ == Passes::Stepped && !buffer_->play()) playFailed_ = true;
    clock_.start();
    return true;
}

void AudioOutput::startRendering(RenderedSong& into, synth::Song song, const platform::SampleServices& services) {
    // The slot number comes from the address, so `into` must be an element of songs_. The row
    // starts are worked out before the song is moved away.
    std::vector<std::int64_t>& rows = rowStarts_[&into - songs_];
    synth::rowStartFrames(song, rows);
    // The song, then a tail as long as the buffer so the clock can run past the end.
    const std::int64_t frames = rows.back() + platform::kStreamFrames;
    into.start(std::move(song), services, frames,
               playerRenderThreads(static_cast<int>(std::thread::hardware_concurrency())));
}

// An unreadable song leaves the playing one alone. Until the change is sent, a newer song takes
// the same spare slot; after that it is queued, and only the latest queued song is kept.
bool AudioOutput::replaceSong(std::span<const std::uint8_t> song, const platform::SampleServices& services) {
    if (!started_) return false;
    synth::SongReadResult result = synth::readSong(song);
    if (!result) return false;
    if (changeSent_) {
        // The render thread may be playing into the other slot already: this one waits.
        queued_ = std::move(*result.song);
        queuedServices_ = services;
        return true;
    }
    incoming_ = 1 - current_.load(std::memory_order_acquire);
    startRendering(songs_[incoming_], std::move(*result.song), services);
    return true;
}

// Meant to be called repeatedly: it waits until enough of the new song is rendered, sends the
// change, then waits for the render thread to switch slots. It returns true once, on the call that
// finds or makes the switch.
bool AudioOutput::songChanged() {
    if (incoming_ < 0) return false;
    if (changeSent_) {
        if (current_.load(std::memory_order_acquire) != incoming_) return false;
        // The old song is no longer read: its memory goes.
        songs_[1 - incoming_].stop();
        incoming_ = -1;
        changeSent_ = false;
        if (queued_) {
            incoming_ = 1 - current_.load(std::memory_order_acquire);
            startRendering(songs_[incoming_], std::move(*queued_), queuedServices_);
            queued_.reset();
        }
        return true;
    }
    // The first row start of the playing song after what may still be laid out anew (the
    // control lead) and a margin for the render thread to take the command.
    const HeardState heard = unpackHeard(heard_.load(std::memory_order_acquire));
    const std::int64_t after = heard.songFrame + kControlLeadFrames + 4410;
    const std::vector<std::int64_t>& rows = rowStarts_[1 - incoming_];
    // Strictly later than `after`: with rows at 0, 10000 and 20000 and `after` at 10000, the
    // change falls at 20000. Past the last row start it falls at `after` itself.
    auto next = std::upper_bound(rows.begin(), rows.end(), after);
    const std::int64_t at = next != rows.end() ? *next : after;
    // Asks for 44100 frames, one second, beyond the change point, or the whole song if it ends
    // sooner. The point is worked out afresh on each call while waiting.
    if (songs_[incoming_].ready() < std::min(at + 44100, songs_[incoming_].length())) return false;
    if (!buffer_ || playFailed_) {
        current_.store(incoming_, std::memory_order_release);  // nothing is played: at once
    } else {
        changeSent_ = true;
        push({Command::ChangeSong, at, incoming_});
        return false;
    }
    songs_[1 - incoming_].stop();
    incoming_ = -1;
    return true;
}

void AudioOutput::putFrames(const RenderedSong& song, std::int64_t songFrame, int n, RegionWriter& out) {
    if (songFrame < 0) {
        out.put(nullptr, n);
        return;
    }
    // Frames not rendered yet become silence: with 1000 ready, a run of 250 from frame 900 gets
    // 100 frames of song and 150 of silence.
    const std::int64_t have = std::clamp<std::int64_t>(song.ready() - songFrame, 0, n);
    if (have > 0) out.put(song.frame(songFrame), static_cast<int>(have));
    if (have < n) out.put(nullptr, n - static_cast<int>(have));
}

int AudioOutput::freeFrames(int writePosition) {
    if (!buffer_) return 0;
    const int play = static_cast<int>(buffer_->playCursor() / platform::kBytesPerFrame);
    // How far the play cursor has run past the write position, across the wrap if need be. A
    // cursor 200 frames behind gives kStreamFrames - 200, which is over half the buffer and counts
    // as nothing free.
    const int d = (play - writePosition + platform::kStreamFrames) % platform::kStreamFrames;
    return d <= platform::kStreamFrames / 2 ? d : 0;
}

void AudioOutput::push(const Command& command) {
    const std::uint32_t pushed = commandsPushed_.load(std::memory_order_relaxed);
    // Both counters only grow, and their unsigned difference stays right when they wrap past 32
    // bits.
    if (pushed - commandsTaken_.load(std::memory_order_acquire) >= commandSlots) return;  // a flood of keys
    commands_[pushed % commandSlots] = command;
    // The release comes after the slot is filled, so a pass that sees the new count also sees the
    // whole command.
    commandsPushed_.store(pushed + 1, std::memory_order_release);
}

void AudioOutput::apply(const Command& c) {
    switch (c.kind) {
    case Command::Seek: schedule_.seek(c.a); break;
    case Command::SeekBy: {
        // The step counts from the schedule's head, which renderPass has just rewound, and the
        // target is held between 0 and the limit in c.b.
        const std::int64_t target = schedule_.headSong() + c.a;
        schedule_.seek(target < 0 ? 0 : target > c.b ? c.b : target);
        break;
    }
    case Command::Pause: schedule_.setPaused(true); break;
    case Command::Resume: schedule_.setPaused(false); break;
    case Command::Loop: schedule_.setLoop(c.a, c.b); break;
    // Only notes the place; the slots are switched in write, when the layout reaches that song
    // frame.
    case Command::ChangeSong: changeAt_ = c.a; break;
    }
}

void AudioOutput::write(std::int64_t frames) {
    if (frames <= 0) return;
    const std::int64_t from = schedule_.head();
    platform::LockedRegion region;
    const bool locked = buffer_->lock(static_cast<std::uint32_t>(bufferFrame(from) * platform::kBytesPerFrame),
                                      static_cast<std::uint32_t>(frames * platform::kBytesPerFrame), region);
    RegionWriter out(region);
    const RenderedSong& playing = songs_[current_.load(std::memory_order_relaxed)];
    // Runs even when the lock failed, so the schedule still accounts for these frames.
    schedule_.produce(static_cast<int>(frames), playing.ready(), playing.length(), [&](std::int64_t songFrame, int n) {
        // A block whose lock failed is skipped: the buffer keeps its old content there.
        if (!locked) return;
        const int slot = current_.load(std::memory_order_relaxed);
        // With the change at 1000, a run of 300 from frame 900 takes 100 frames from the old song
        // and 200 from the new.
        if (changeAt_ >= 0 && songFrame >= 0 && songFrame + n > changeAt_) {
            // The new song takes over at its row start (at once after a jump past it).
            const int before = static_cast<int>(std::max<std::int64_t>(changeAt_ - songFrame, 0));
            putFrames(songs_[slot], songFrame, before, out);
            // Stored after the last read of the old song, because songChanged frees that song as
            // soon as it sees the new slot number.
            current_.store(1 - slot, std::memory_order_release);
            changeAt_ = -1;
            putFrames(songs_[1 - slot], songFrame + before, n - before, out);
            return;
        }
        putFrames(songs_[slot], songFrame, n, out);
    });
    if (locked) buffer_->unlock(region);
}

// The free count is read once, so that the rewind, the filling and the published state all refer
// to the same cursor.
void AudioOutput::renderPass() {
    const int free = freeFrames(writePosition_);
    const std::int64_t cursor = framesWritten_ + free;  // the stream position being heard
    const std::uint32_t pushed = commandsPushed_.load(std::memory_order_acquire);
    std::uint32_t taken = commandsTaken_.load(std::memory_order_relaxed);
    if (taken != pushed) {
        // What lies between the lead and the head has not been heard: it is laid out anew.
        const std::int64_t head = schedule_.head();
        schedule_.rewind(cursor + kControlLeadFrames);
        for (; taken != pushed; ++taken) apply(commands_[taken % commandSlots]);
        commandsTaken_.store(taken, std::memory_order_release);
        // Writes again as many frames as the rewind took back, before the newly freed part is
        // added behind them.
        write(head - schedule_.head());
    }
    if (free > 0) {
        write(free);
        writePosition_ = (writePosition_ + free) % platform::kStreamFrames;
        framesWritten_ += free;
    }
    heard_.store(packHeard(schedule_.heardAt(cursor)), std::memory_order_release);
    schedule_.forget(cursor);
}

void AudioOutput::threadMain() {
    if (!buffer_->play()) {
        // From here on musicTime and the controls use the time without a device.
        playFailed_ = true;
        stop_ = -1;
        return;
    }
    while (stop_ == 0) {
        renderPass();
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    // Stopped on the thread that started it; -1 marks the thread as done, while 1 is a request to
    // stop.
    buffer_->stop();
    stop_ = -1;
}

std::uint32_t AudioOutput::timeWithoutDevice() {
    const std::uint32_t now = clock_.elapsedMs();
    std::uint32_t t = paused_ ? freeBase_ : freeBase_ + (now - freeAnchor_);
    if (loopEndMs_ > loopStartMs_ && t >= loopEndMs_) {
        // With a loop from 1000 to 3000, a time of 7500 becomes 1000 + 6500 % 2000 = 1500.
        t = loopStartMs_ + (t - loopStartMs_) % (loopEndMs_ - loopStartMs_);
        freeBase_ = t;  // the wrap becomes the new base
        freeAnchor_ = now;
    }
    return t;
}

std::uint32_t AudioOutput::musicTime() {
    if (!started_) return 0;
    // Without a sound device nothing is played, so there is no buffer delay either: the
    // clock runs on the time source alone from the start of the music.
    // The same holds when the device refused to play: the pictures still run to their end.
    if (!buffer_ || playFailed_) return timeWithoutDevice();
    const HeardState heard = unpackHeard(heard_.load(std::memory_order_acquire));
    return clock_.musicTime(heard.songFrame, heard.stretch, !heard.running);
}

void AudioOutput::seek(std::uint32_t ms) {
    if (!started_) return;
    if (!buffer_ || playFailed_) {
        freeBase_ = ms;
        freeAnchor_ = clock_.elapsedMs();
        return;
    }
    push({Command::Seek, firstFrameReadAs(ms), 0});
}

void AudioOutput::seekBy(std::int32_t ms, std::uint32_t limitMs) {
    if (!started_) return;
    if (!buffer_ || playFailed_) {
        const std::int64_t target = static_cast<std::int64_t>(timeWithoutDevice()) + ms;
        seek(static_cast<std::uint32_t>(target < 0 ? 0 : target > limitMs ? limitMs : target));
        return;
    }
    // 44.1 frames a millisecond: 5000 ms gives 220500. The product is taken in 64 bits, as it
    // would overflow 32 for long steps.
    const std::int64_t frames = static_cast<std::int64_t>(ms) * 441 / 10;
    push({Command::SeekBy, frames, frameAtMs(limitMs)});
}

void AudioOutput::setPaused(bool paused) {
    if (!started_ || paused == paused_) return;
    if (!buffer_ || playFailed_) {
        // Read while paused_ still has its old value: a pause freezes the running time, and a
        // resume starts from the frozen one, leaving out the time spent paused.
        const std::uint32_t t = timeWithoutDevice();
        freeBase_ = t;
        freeAnchor_ = clock_.elapsedMs();
    } else {
        push({paused ? Command::Pause : Command::Resume, 0, 0});
    }
    paused_ = paused;
}

void AudioOutput::setLoop(std::uint32_t startMs, std::uint32_t endMs) {
    if (!started_) return;
    // Kept in milliseconds even while a device plays, for timeWithoutDevice should the device
    // refuse.
    loopStartMs_ = startMs;
    loopEndMs_ = endMs;
    if (buffer_ && !playFailed_) push({Command::Loop, frameAtMs(startMs), frameAtMs(endMs)});
}

// Further calls do nothing, so the destructor may follow an explicit stop.
void AudioOutput::stopMusic() {
    if (!started_) return;
    if (stop_ == 0) stop_ = 1;
    // The thread reads both songs and changeAt_, so it must have ended before they are stopped and
    // reset.
    if (thread_.joinable()) thread_.join();
    songs_[0].stop();
    songs_[1].stop();
    queued_.reset();
    incoming_ = -1;
    changeSent_ = false;
    changeAt_ = -1;
    stop_ = -1;
    started_ = false;
}

}  // namespace vexa::audio
