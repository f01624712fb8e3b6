#pragma once
#include <memory>

#include "synth/device.h"

namespace vexa::synth {

// Type 4: stereo resonant filter.
std::unique_ptr<Device> makeResonantFilter(const DeviceInit& init);
// Type 9: three-band equalizer.
std::unique_ptr<Device> makeEqualizer(const DeviceInit& init);

}  // namespace vexa::synth
