#pragma once
// Type 25: a stereo feedback comb filter with a one-pole low-pass in its feedback path.
// The channels have their own lines and never mix; the output replaces the input.
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "synth/device.h"
#include "synth/device_columns.h"

namespace vexa::synth {

#define VEXA_COMB_FILTER_COLUMNS(X) X(length) X(feedback) X(damping)

class CombFilter : public Device {
public:
    enum Column { VEXA_COMB_FILTER_COLUMNS(VEXA_COLUMN_ENUMERATOR) columnCount };
    static constexpr std::string_view columnNames[] = {VEXA_COMB_FILTER_COLUMNS(VEXA_COLUMN_NAME)};

    explicit CombFilter(const DeviceInit& init);
    int render(float* buffer, int frames, float scale) override;
    void clearSignalState() override {
        std::fill(lines_.begin(), lines_.end(), 0.0f);
        for (Channel& c : channels_) c.memory = 0.0f;
    }

private:
    struct Channel {
        float* line = nullptr;
        float memory = 0.0f;
        int position = 0;
    };

    std::vector<float> lines_;  // two lines of kDelayLineFrames floats
    std::array<Channel, 2> channels_{};
    float feedback_ = 0.0f;
    float damping_ = 0.0f;
};

std::unique_ptr<Device> makeCombFilter(const DeviceInit& init);

}  // namespace vexa::synth
