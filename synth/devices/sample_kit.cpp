#include "synth/devices/sample_kit.h"

namespace vexa::synth {

// Not built yet: the slot stays without a device.
std::unique_ptr<Device> makeSampleKit(const DeviceInit&) { return nullptr; }

}  // namespace vexa::synth
