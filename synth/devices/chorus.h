#pragma once
#include <memory>

#include "synth/device.h"

namespace vexa::synth {

// Type 24: chorus.
std::unique_ptr<Device> makeChorus(const DeviceInit& init);

}  // namespace vexa::synth
