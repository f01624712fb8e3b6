#pragma once
// Two delay-line effects. Type 5 is a stereo feedback echo with its own delay time, feedback,
// dry and wet level per channel; it renders in every block, so its echoes keep sounding after
// the source stops. Type 8 is a modulated short delay (chorus and flanger) fed by the left
// input, with five ways of combining the delayed signal with the input.
//
// Type 5 with a delay time of 0 uses a one-frame line (the position is taken modulo 1), so
// the echo follows one frame behind instead of dividing by zero.
//
// Type 8 takes the sine of the exact product of the single-precision frame counter and the
// single-precision omega (a double product), and rounds (m + 1.1) x depth to single precision
// once. The read positions jump by a frame where the delay crosses a whole number, so a delay
// that differs in its last bit there reads a neighbouring sample; with a single-precision
// product the argument's rounding grows with the counter (about 1e-3 radians after 10^6 frames).
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "synth/device.h"
#include "synth/device_columns.h"

namespace vexa::synth {

// Columns 6 and 7 are stored, not read.
#define VEXA_ECHO_COLUMNS(X) \
    X(leftDry)               \
    X(rightDry) X(leftWet) X(rightWet) X(leftTime) X(rightTime) X(spare6) X(spare7) X(leftFeedback) X(rightFeedback)

class Echo : public Device {
public:
    enum Column { VEXA_ECHO_COLUMNS(VEXA_COLUMN_ENUMERATOR) columnCount };
    static constexpr std::string_view columnNames[] = {VEXA_ECHO_COLUMNS(VEXA_COLUMN_NAME)};
    explicit Echo(const DeviceInit& init);
    int render(float* buffer, int frames, float scale) override;
    void clearSignalState() override {
        for (Line& l : lines_) std::fill(l.samples.begin(), l.samples.end(), 0.0f);
    }

private:
    struct Line {
        std::vector<float> samples;
        int position = 0;
    };
    std::array<Line, 2> lines_;
};

#define VEXA_MOD_DELAY_COLUMNS(X) X(rate) X(depth) X(mode)

class ModulatedDelay : public Device {
public:
    enum Column { VEXA_MOD_DELAY_COLUMNS(VEXA_COLUMN_ENUMERATOR) columnCount };
    static constexpr std::string_view columnNames[] = {VEXA_MOD_DELAY_COLUMNS(VEXA_COLUMN_NAME)};
    explicit ModulatedDelay(const DeviceInit& init);
    int render(float* buffer, int frames, float scale) override;
    void clearSignalState() override { std::fill(line_.begin(), line_.end(), 0.0f); }

private:
    std::vector<float> line_;
    int position_ = 0;
    std::int32_t time_ = 0;  // frames since the start, never reset
};

std::unique_ptr<Device> makeEcho(const DeviceInit& init);
std::unique_ptr<Device> makeModulatedDelay(const DeviceInit& init);

}  // namespace vexa::synth
