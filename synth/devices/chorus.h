#pragma once
// Type 24: a multi-voice chorus. Up to six modulated delay taps per channel, each with its
// own two-second line with feedback; the tap outputs are summed. Each tap adds its own copy of
// the dry signal, so the dry level grows with the number of taps; 0 taps is silence.
//
// A taps value above 6 is treated as 6 (there are six tap lines per channel).
//
// Gains, the phase step and the spread offset are single precision, the phase and the sine
// double, the delay rounded to single precision. As written, the interpolation runs from the
// sample k frames back towards the one k - 1 back while the delay grows from k to k + 1, so the
// output jumps where the delay crosses a whole number: a delay one unit in the last place
// different there changes that output sample by a whole sample step.
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "synth/device.h"
#include "synth/device_columns.h"

namespace vexa::synth {

constexpr int kChorusMaxTaps = 6;

#define VEXA_CHORUS_COLUMNS(X) X(dry) X(wet) X(delay) X(depth) X(feedback) X(rate) X(spread) X(taps)

class Chorus : public Device {
public:
    enum Column { VEXA_CHORUS_COLUMNS(VEXA_COLUMN_ENUMERATOR) columnCount };
    static constexpr std::string_view columnNames[] = {VEXA_CHORUS_COLUMNS(VEXA_COLUMN_NAME)};
    explicit Chorus(const DeviceInit& init);
    int render(float* buffer, int frames, float scale) override;
    void clearSignalState() override {
        for (auto& tap : taps_)
            for (TapLine& t : tap) std::fill(t.line.begin(), t.line.end(), 0.0f);
    }
    // The two channels are the parts: each has its own lines.
    void prepareParts() override;
    int parallelParts() const override;
    void renderPart(int part, const float* buffer, int frames, float scale) override;
    int finishParts(float* buffer, int frames) override;

private:
    void renderChannel(int channel, const float* in, float* out, int outStride, int frames);
    struct TapLine {
        std::vector<float> line;
        int position = 0;
        double phase = 0.0;
    };
    std::array<std::array<TapLine, 2>, kChorusMaxTaps> taps_;  // tap j, channel c
    std::array<std::vector<float>, 2> channelOutput_;          // per channel, when rendered in parts
};

std::unique_ptr<Device> makeChorus(const DeviceInit& init);

}  // namespace vexa::synth
