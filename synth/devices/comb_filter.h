#pragma once
#include <memory>

#include "synth/device.h"

namespace vexa::synth {

// Type 25: comb filter.
std::unique_ptr<Device> makeCombFilter(const DeviceInit& init);

}  // namespace vexa::synth
