#pragma once
#include <memory>

#include "synth/device.h"

namespace vexa::synth {

// Type 16: comb reverb.
std::unique_ptr<Device> makeCombReverb(const DeviceInit& init);

}  // namespace vexa::synth
