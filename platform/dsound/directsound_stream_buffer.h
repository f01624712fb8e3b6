#pragma once
// The looping stream buffer on DirectSound 8: two seconds of 44100 Hz 16-bit stereo in a
// secondary buffer that plays round and round, written behind its play cursor.
#include <memory>
#include <string>

#include "platform/audio/stream_buffer.h"

struct IDirectSound8;
struct IDirectSoundBuffer;

namespace vexa::platform {

class DirectSoundStreamBuffer : public StreamBuffer {
public:
    // Sets up the default playback device in this order: DirectSoundCreate8, priority
    // cooperative level on `window` (null: the foreground window at this moment), the
    // primary buffer in the output format, the stream buffer, which is then cleared to
    // silence. The first call that fails ends the set-up: null, with `error` (if given)
    // naming the call and its result.
    static std::unique_ptr<DirectSoundStreamBuffer> open(void* window, std::string* error);
    ~DirectSoundStreamBuffer() override;
    DirectSoundStreamBuffer(const DirectSoundStreamBuffer&) = delete;
    DirectSoundStreamBuffer& operator=(const DirectSoundStreamBuffer&) = delete;

    // Raises the calling thread (the render thread, which starts playback) to time-critical
    // priority, then starts looping playback.
    bool play() override;
    // The play cursor; 0 when the device does not answer.
    std::uint32_t playCursor() override;
    bool lock(std::uint32_t offset, std::uint32_t bytes, LockedRegion& region) override;
    void unlock(const LockedRegion& region) override;
    void stop() override;

private:
    DirectSoundStreamBuffer() = default;

    IDirectSound8* sound_ = nullptr;
    IDirectSoundBuffer* primary_ = nullptr;
    IDirectSoundBuffer* stream_ = nullptr;
};

}  // namespace vexa::platform
