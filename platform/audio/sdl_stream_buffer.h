#pragma once
// The looping stream buffer on SDL2 audio: SDL's callback copies from the loop and advances
// the play cursor. 44100 Hz, 16-bit stereo.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/stream_buffer.h"

namespace vexa::platform {

class SdlStreamBuffer : public StreamBuffer {
public:
    // Opens the default playback device (or the driver named by SDL_AUDIODRIVER). Null with
    // `error` set when no device can be opened.
    static std::unique_ptr<SdlStreamBuffer> open(std::string* error);
    ~SdlStreamBuffer() override;

    bool play() override;
    std::uint32_t playCursor() override { return cursor_.load(); }
    bool lock(std::uint32_t offset, std::uint32_t bytes, LockedRegion& region) override;
    void unlock(const LockedRegion&) override {}
    void stop() override;

private:
    SdlStreamBuffer() : memory_(kStreamBytes, 0) {}
    static void callback(void* self, std::uint8_t* stream, int length);

    std::vector<std::uint8_t> memory_;
    std::atomic<std::uint32_t> cursor_{0};
    std::uint32_t device_ = 0;
};

}  // namespace vexa::platform
