#pragma once
// Type 19: a rhythmic glitch effect. A trigger value starts one of four modes (gate, loop,
// bit crusher with sample-and-hold, segment-wise slow-down) and restarts its counter and
// read heads; the trigger is consumed, so the same value in two rows restarts twice.
//
// The four divisors gatePeriod, loopLength, holdPeriod and segmentLength have no meaning at 0
// (holdPeriod and segmentLength start at 0): a 0 is treated as 1 while its mode runs.
// crushBits above 62 make the quantisation step larger than any sample value can reach:
// the crusher then holds 0.
#include <cstdint>
#include <memory>
#include <vector>

#include "synth/device.h"
#include "synth/device_columns.h"

namespace vexa::synth {

#define VEXA_STUTTER_COLUMNS(X) \
    X(trigger) X(gatePeriod) X(loopLength) X(loopStyle) X(crushBits) X(holdPeriod) X(slowRate) X(segmentLength)

class Stutter : public Device {
public:
    enum Column { VEXA_STUTTER_COLUMNS(VEXA_COLUMN_ENUMERATOR) columnCount };
    static constexpr std::string_view columnNames[] = {VEXA_STUTTER_COLUMNS(VEXA_COLUMN_NAME)};
    static constexpr int kCaptureFrames = 132300;  // 3 s; room for the slow-down's old head
    static constexpr std::uint32_t kLoopRecordFrames = 44100;
    static constexpr std::uint32_t kSlowRecordFrames = 88200;
    static constexpr int kNoTrigger = 255;

    explicit Stutter(const DeviceInit& init);
    int render(float* buffer, int frames, float scale) override;

    int mode() const { return mode_; }

private:
    void gate(float* buffer, int frames);
    void loop(float* buffer, int frames);
    void crush(float* buffer, int frames, float scale);
    void slowDown(float* buffer, int frames);
    std::uint32_t divisor(Column column, std::uint32_t unit) const;
    float* capture(std::uint32_t frame) { return capture_.data() + 2 * static_cast<std::size_t>(frame); }

    std::vector<float> capture_;  // kCaptureFrames stereo frames
    int mode_ = 0;
    std::uint32_t counter_ = 0;
    float headA_ = 0.0f;
    float headB_ = 0.0f;
    float jump_ = 0.0f;
    int crossfade_ = 0;
    float heldLeft_ = 0.0f;
    float heldRight_ = 0.0f;
};

std::unique_ptr<Device> makeStutter(const DeviceInit& init);

}  // namespace vexa::synth
