#pragma once
// The two devices that are nothing but state-variable filters: type 4, a stereo resonant
// filter with a selectable output, and type 9, a three-band equalizer. Both are effects.
//
// Type 4 with a mode above 4 selects no output: it outputs silence (the filters still run).
#include <array>
#include <memory>

#include "synth/device.h"
#include "synth/device_columns.h"
#include "synth/state_variable_filter.h"

namespace vexa::synth {

#define VEXA_FILTER_COLUMNS(X) X(mode) X(cutoff) X(resonance)

// Type 4: mode 0 passes, 1 low-pass, 2 high-pass, 3 band-pass, 4 notch; one filter per channel.
// Before any row with a cutoff or resonance value, f = q = 0 and every filtering mode is silent.
class ResonantFilter : public Device {
public:
    enum Column { VEXA_FILTER_COLUMNS(VEXA_COLUMN_ENUMERATOR) columnCount };
    static constexpr std::string_view columnNames[] = {VEXA_FILTER_COLUMNS(VEXA_COLUMN_NAME)};
    explicit ResonantFilter(const DeviceInit& init);
    void tick() override;
    int render(float* buffer, int frames, float scale) override;
    void clearSignalState() override {
        for (StateVariableFilter& f : filters_) f.reset();
    }

    const StateVariableFilter& filter(int channel) const { return filters_[channel]; }

private:
    std::array<StateVariableFilter, 2> filters_;
};

#define VEXA_EQUALIZER_COLUMNS(X)                                                                               \
    X(lowAmount)                                                                                                \
    X(midAmount) X(highAmount) X(lowFrequency) X(lowResonance) X(midFrequency) X(midResonance) X(highFrequency) \
        X(highResonance)

// Type 9: three bands in series, 128 neutral; below it a band fades towards its cut output,
// above it adds up to 20 times its filtered part. Both channels share the three filters.
class Equalizer : public Device {
public:
    enum Column { VEXA_EQUALIZER_COLUMNS(VEXA_COLUMN_ENUMERATOR) columnCount };
    static constexpr std::string_view columnNames[] = {VEXA_EQUALIZER_COLUMNS(VEXA_COLUMN_NAME)};
    explicit Equalizer(const DeviceInit& init);
    void tick() override;
    int render(float* buffer, int frames, float scale) override;
    void clearSignalState() override {
        for (StateVariableFilter& f : bands_) f.reset();
    }

private:
    float band(int index, float x);
    std::array<StateVariableFilter, 3> bands_;
};

std::unique_ptr<Device> makeResonantFilter(const DeviceInit& init);
std::unique_ptr<Device> makeEqualizer(const DeviceInit& init);

}  // namespace vexa::synth
