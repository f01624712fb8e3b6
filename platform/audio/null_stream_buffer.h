#pragma once
// A stream buffer with no device behind it: its play cursor moves in real time on the given
// time source, so the render thread and the clock behave as with a real sound card.
#include <memory>
#include <vector>

#include "platform/audio/stream_buffer.h"

namespace vexa::platform {

class NullStreamBuffer : public StreamBuffer {
public:
    explicit NullStreamBuffer(TimeSource& time);
    bool play() override;
    std::uint32_t playCursor() override;
    bool lock(std::uint32_t offset, std::uint32_t bytes, LockedRegion& region) override;
    void unlock(const LockedRegion&) override {}
    void stop() override { playing_ = false; }

    const std::vector<std::uint8_t>& memory() const { return memory_; }

private:
    TimeSource& time_;
    std::vector<std::uint8_t> memory_;
    std::int64_t started_ = 0;
    bool playing_ = false;
};

// Locks `bytes` from `offset` of a looping buffer of `size` bytes held in `memory`.
bool lockLooping(std::uint8_t* memory, std::uint32_t size, std::uint32_t offset, std::uint32_t bytes,
                 LockedRegion& region);

}  // namespace vexa::platform
