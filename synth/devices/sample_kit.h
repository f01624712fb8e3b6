#pragma once
#include <memory>

#include "synth/device.h"

namespace vexa::synth {

// Type 18: sample kit.
std::unique_ptr<Device> makeSampleKit(const DeviceInit& init);

}  // namespace vexa::synth
