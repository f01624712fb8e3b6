#include "synth/devices/stutter.h"

namespace vexa::synth {

// Not built yet: the slot stays without a device.
std::unique_ptr<Device> makeStutter(const DeviceInit&) { return nullptr; }

}  // namespace vexa::synth
