#pragma once
#include <memory>

#include "synth/device.h"

namespace vexa::synth {

// Type 19: stutter effect.
std::unique_ptr<Device> makeStutter(const DeviceInit& init);

}  // namespace vexa::synth
