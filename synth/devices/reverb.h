#pragma once
#include <memory>

#include "synth/device.h"

namespace vexa::synth {

// Type 22: reverb.
std::unique_ptr<Device> makeReverb(const DeviceInit& init);

}  // namespace vexa::synth
