#pragma once
// Type 16: a small reverb of eight parallel feedback combs with damped output, mixed with
// the dry signal. The combs are shared by both channels: each takes the left and then the
// right sample of every frame, so an odd-length comb crosses the channels.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "synth/device.h"
#include "synth/device_columns.h"

namespace vexa::synth {

#define VEXA_COMB_REVERB_COLUMNS(X) X(dry) X(wet) X(room) X(damping) X(spare)

class CombReverb : public Device {
public:
    enum Column { VEXA_COMB_REVERB_COLUMNS(VEXA_COLUMN_ENUMERATOR) columnCount };
    static constexpr std::string_view columnNames[] = {VEXA_COMB_REVERB_COLUMNS(VEXA_COLUMN_NAME)};
    static constexpr int kCombCount = 8;
    static constexpr std::array<int, kCombCount> kCombLengths = {1116, 1139, 1188, 1211, 1277, 1300, 1356, 1379};

    explicit CombReverb(const DeviceInit& init);
    // Always 1: the tail keeps sounding without input. A quiet NaN arriving at the input is
    // taken as 0; infinities and signalling NaNs pass into the combs unchanged.
    int render(float* buffer, int frames, float scale) override;
    void clearSignalState() override { std::fill(lines_.begin(), lines_.end(), 0.0f); }

private:
    // One side of one frame through every comb; the sum of their outputs.
    float combs(float x);

    std::vector<float> lines_;  // kCombCount lines of kDelayLineFrames floats
    std::array<int, kCombCount> positions_{};
    float dry_ = 0.0f;
    float wet_ = 0.0f;
    float feedback_ = 0.0f;
    float damping_ = 0.0f;
};

std::unique_ptr<Device> makeCombReverb(const DeviceInit& init);

}  // namespace vexa::synth
