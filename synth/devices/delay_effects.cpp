#include "synth/devices/delay_effects.h"

namespace vexa::synth {

// Not built yet: the slot stays without a device.
std::unique_ptr<Device> makeEcho(const DeviceInit&) { return nullptr; }

// Not built yet: the slot stays without a device.
std::unique_ptr<Device> makeModulatedDelay(const DeviceInit&) { return nullptr; }

}  // namespace vexa::synth
