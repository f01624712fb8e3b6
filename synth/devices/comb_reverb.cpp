#include "synth/devices/comb_reverb.h"

namespace vexa::synth {

// Not built yet: the slot stays without a device.
std::unique_ptr<Device> makeCombReverb(const DeviceInit&) { return nullptr; }

}  // namespace vexa::synth
