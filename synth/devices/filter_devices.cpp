#include "synth/devices/filter_devices.h"

namespace vexa::synth {

// Not built yet: the slot stays without a device.
std::unique_ptr<Device> makeResonantFilter(const DeviceInit&) { return nullptr; }

// Not built yet: the slot stays without a device.
std::unique_ptr<Device> makeEqualizer(const DeviceInit&) { return nullptr; }

}  // namespace vexa::synth
