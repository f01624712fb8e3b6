/*
 * Reworks the buffer in place, in one of four modes that render picks from the last trigger. The
 * modes run on counter_, the frames since that trigger, so their patterns are aligned to it and
 * continue across blocks. The loop and the slow-down also share capture_: each records the input
 * from frame 0 for a fixed time while it reads earlier frames back.
 */
#include "synth/devices/stutter.h"

#include <algorithm>

#include "synth/numeric.h"

namespace vexa::synth {

Stutter::Stutter(const DeviceInit& init)
    : Device(init, columnCount), capture_(2 * static_cast<std::size_t>(kCaptureFrames), 0.0f) {
    // With no trigger set, the device stays in mode 0 and passes the sound through.
    params_[trigger] = kNoTrigger;
    params_[gatePeriod] = 1;
    params_[loopLength] = 1;
}

namespace {

// A read head as a capture index; the heads never leave the line, the clamp only guards it.
std::uint32_t captureIndex(float head) {
    const int i = truncToInt(head);
    return static_cast<std::uint32_t>(std::clamp(i, 0, Stutter::kCaptureFrames - 1));
}

}  // namespace

// Turns a parameter into a length in frames, such as 10 x 88 = 880. A 0 counts as 1 because the
// callers take remainders by the result.
std::uint32_t Stutter::divisor(Column column, std::uint32_t unit) const {
    const std::uint32_t value = params_[column] == 0 ? 1u : params_[column];
    return value * unit;
}

int Stutter::render(float* buffer, int frames, float scale) {
    // The held samples need no reset here, because crush takes new ones at counter 0.
    if (params_[trigger] != kNoTrigger) {
        jump_ = 0.0f;
        counter_ = 0;
        headA_ = 0.0f;
        crossfade_ = 0;
        headB_ = 0.0f;
        mode_ = params_[trigger];
        params_[trigger] = kNoTrigger;
    }
    switch (mode_) {
    case 1: gate(buffer, frames); break;
    case 2: loop(buffer, frames); break;
    case 3: crush(buffer, frames, scale); break;
    case 4: slowDown(buffer, frames); break;
    default: counter_ += static_cast<std::uint32_t>(frames); break;  // passes through
    }
    return 1;
}

void Stutter::gate(float* buffer, int frames) {
    // The first half of each cycle passes unchanged; the second fades out, stays silent and fades
    // back in. With half = 880 the gain is 0.5 at r = 930, 0 from 980 to 1660 and 0.99 at 1759.
    const std::uint32_t half = divisor(gatePeriod, 88);
    for (int i = 0; i < frames; ++i, ++counter_) {
        const std::uint32_t r = counter_ % (2 * half);
        if (r < half) continue;
        float gain = 0.0f;
        const std::uint32_t fadeOut = r - half;
        const std::uint32_t fadeIn = 2 * half - r;  // 1..half, never negative
        if (fadeOut < 100)
            gain = static_cast<float>(100 - static_cast<int>(fadeOut)) / 100.0f;
        else if (fadeIn < 100)
            gain = static_cast<float>(100 - static_cast<int>(fadeIn)) / 100.0f;
        buffer[2 * i] *= gain;
        buffer[2 * i + 1] *= gain;
    }
}

void Stutter::loop(float* buffer, int frames) {
    const std::uint32_t length = divisor(loopLength, 88);
    const int style = params_[loopStyle];
    for (int i = 0; i < frames; ++i, ++counter_) {
        // Recording comes before reading: on the first pass the loop reads the very frame just
        // stored. The furthest read, 255 x 88 = 22440, lies inside the recorded part.
        if (counter_ < kLoopRecordFrames) std::copy_n(buffer + 2 * i, 2, capture(counter_));
        const std::uint32_t inLoop = counter_ % length;
        const float* from = nullptr;
        // Style 1 alternates direction: at length 880, frames 0 to 879 play forwards, then 880
        // down to 1. Styles above 1 leave the input as it is.
        if (style == 0)
            from = capture(inLoop);
        else if (style == 1)
            from = capture(counter_ % (2 * length) < length ? inLoop : length - inLoop);
        if (from) std::copy_n(from, 2, buffer + 2 * i);
    }
}

void Stutter::crush(float* buffer, int frames, float scale) {
    const std::uint32_t hold = divisor(holdPeriod, 1);
    const int bits = params_[crushBits];
    // The step counts in 1/65536: 12 bits give 4096, so 0.3 becomes 19660, then 16384, which is
    // 0.25. A shift of 62 is the largest that stays positive in a signed 64-bit value; 0 marks
    // anything above.
    const std::int64_t step = bits <= 62 ? std::int64_t{1} << bits : 0;
    auto quantise = [&](float input) {
        if (step == 0) return 0.0f;
        const float v = input / scale;
        const std::int64_t q = truncToInt64(v * 65536.0f) / step * step;
        return static_cast<float>(q) * (1.0f / 65536.0f) * scale;
    };
    for (int i = 0; i < frames; ++i, ++counter_) {
        if (counter_ % hold == 0) {
            heldLeft_ = quantise(buffer[2 * i]);
            heldRight_ = quantise(buffer[2 * i + 1]);
        }
        buffer[2 * i] = heldLeft_;
        buffer[2 * i + 1] = heldRight_;
    }
}

void Stutter::slowDown(float* buffer, int frames) {
    const std::uint32_t segment = divisor(segmentLength, 8);
    // jump_ moves at the slowed rate while the heads move one frame at a time, so time stretches
    // but pitch stays. With slowRate 127 and segments of 800 frames, the second segment starts
    // again from frame 400.
    const float rate = params_[slowRate] / 254.0f;
    for (int i = 0; i < frames; ++i, ++counter_) {
        if (counter_ < kSlowRecordFrames) std::copy_n(buffer + 2 * i, 2, capture(counter_));
        // headB_ keeps the old position for the crossfade: w is 0 on a segment's first frame, so
        // the sound goes on from there and moves to the new head over 64 frames.
        if (counter_ % segment == 0) {
            crossfade_ = 0;
            headB_ = headA_;
            headA_ = jump_;
        }
        if (headA_ >= static_cast<float>(kSlowRecordFrames)) {
            buffer[2 * i] = 0.0f;
            buffer[2 * i + 1] = 0.0f;
        } else {
            // The old head trails the new one by at most one segment, so it stays inside the
            // 3 s capture line while the new one is inside the recorded 2 s.
            const float w = static_cast<float>(std::min(crossfade_, 64)) / 64.0f;
            if (crossfade_ <= 64) ++crossfade_;  // saturates: only min(counter, 64) is ever read
            const float* a = capture(captureIndex(headA_));
            const float* b = capture(captureIndex(headB_));
            buffer[2 * i] = a[0] * w + b[0] * (1.0f - w);
            buffer[2 * i + 1] = a[1] * w + b[1] * (1.0f - w);
        }
        headA_ += 1.0f;
        headB_ += 1.0f;
        jump_ += rate;
    }
}

std::unique_ptr<Device> makeStutter(const DeviceInit& init) { return std::make_unique<Stutter>(init); }

}  // namespace vexa::synth
