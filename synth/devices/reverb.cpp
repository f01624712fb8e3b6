#include "synth/devices/reverb.h"

namespace vexa::synth {

// Not built yet: the slot stays without a device.
std::unique_ptr<Device> makeReverb(const DeviceInit&) { return nullptr; }

}  // namespace vexa::synth
