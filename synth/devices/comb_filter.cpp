#include "synth/devices/comb_filter.h"

namespace vexa::synth {

// Not built yet: the slot stays without a device.
std::unique_ptr<Device> makeCombFilter(const DeviceInit&) { return nullptr; }

}  // namespace vexa::synth
