/*
 * Plays to no device: elapsed clock ticks are turned into a byte position in a two-second loop
 * that the caller fills through lock.
 */
#include "platform/audio/null_stream_buffer.h"

namespace vexa::platform {

// Splits a range that may cross the end: size 100, offset 80, bytes 30 gives 20 bytes at 80, then
// 10 at 0.
bool lockLooping(std::uint8_t* memory, std::uint32_t size, std::uint32_t offset, std::uint32_t bytes,
                 LockedRegion& region) {
    if (offset >= size || bytes > size) return false;
    region = {};
    region.first = memory + offset;
    region.firstBytes = bytes < size - offset ? bytes : size - offset;
    if (bytes > region.firstBytes) {
        region.second = memory;
        region.secondBytes = bytes - region.firstBytes;
    }
    return true;
}

NullStreamBuffer::NullStreamBuffer(TimeSource& time) : time_(time), memory_(kStreamBytes, 0) {}

bool NullStreamBuffer::play() {
    started_ = time_.counter();
    playing_ = true;
    return true;
}

std::uint32_t NullStreamBuffer::playCursor() {
    if (!playing_) return 0;
    const std::int64_t ticks = time_.counter() - started_;
    // After three seconds 132300 frames have passed; modulo 88200 leaves 44100, so the cursor is
    // byte 176400.
    const std::int64_t frames = static_cast<std::int64_t>(static_cast<double>(ticks) * 44100.0 / time_.frequency());
    return static_cast<std::uint32_t>((frames % kStreamFrames) * kBytesPerFrame);
}

bool NullStreamBuffer::lock(std::uint32_t offset, std::uint32_t bytes, LockedRegion& region) {
    return lockLooping(memory_.data(), kStreamBytes, offset, bytes, region);
}

}  // namespace vexa::platform
