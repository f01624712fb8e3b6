#include "synth/devices/chorus.h"

namespace vexa::synth {

// Not built yet: the slot stays without a device.
std::unique_ptr<Device> makeChorus(const DeviceInit&) { return nullptr; }

}  // namespace vexa::synth
