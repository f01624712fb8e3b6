#pragma once
#include <memory>

#include "synth/device.h"

namespace vexa::synth {

// The device of `init.type`, or null for a type that creates none.
std::unique_ptr<Device> createDevice(const DeviceInit& init);

}  // namespace vexa::synth
