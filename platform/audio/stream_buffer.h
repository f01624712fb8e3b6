#pragma once
// A looping sound buffer as the render thread sees it: it plays round and round, reports
// how far it has played, and lets the thread write behind the play cursor. The sound
// backends implement it (platform/audio: SDL and null; platform/dsound: DirectSound), the
// program picks one and hands it to audio::AudioOutput, so the render-thread logic exists once.
#include <chrono>
#include <cstdint>

namespace vexa::platform {

// 44100 Hz, 16-bit stereo: 4 bytes per frame.
constexpr int kBytesPerFrame = 4;
constexpr int kStreamFrames = 88200;  // two seconds
constexpr int kStreamBytes = kStreamFrames * kBytesPerFrame;

struct LockedRegion {
    void* first = nullptr;
    std::uint32_t firstBytes = 0;
    void* second = nullptr;  // the part that wrapped round to the start, if any
    std::uint32_t secondBytes = 0;
};

class StreamBuffer {
public:
    virtual ~StreamBuffer() = default;
    // Starts looping playback; false when the device refuses.
    virtual bool play() = 0;
    // The play cursor in bytes, 0..kStreamBytes-1.
    virtual std::uint32_t playCursor() = 0;
    // Locks `bytes` bytes from `offset`, wrapping at the end of the buffer.
    virtual bool lock(std::uint32_t offset, std::uint32_t bytes, LockedRegion& region) = 0;
    virtual void unlock(const LockedRegion& region) = 0;
    virtual void stop() = 0;
};

// The time base of the playback clock: a performance counter and its frequency.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual std::int64_t counter() = 0;
    virtual std::int64_t frequency() = 0;
};

// steady_clock in nanoseconds: the time source where the platform has no counter of its own.
class SteadyTimeSource : public TimeSource {
public:
    std::int64_t counter() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::int64_t frequency() override { return 1000000000; }
};

}  // namespace vexa::platform
