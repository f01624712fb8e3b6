#pragma once
#include <memory>

#include "synth/device.h"

namespace vexa::synth {

// Type 5: stereo feedback echo.
std::unique_ptr<Device> makeEcho(const DeviceInit& init);
// Type 8: modulated short delay.
std::unique_ptr<Device> makeModulatedDelay(const DeviceInit& init);

}  // namespace vexa::synth
