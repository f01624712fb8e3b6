#include "synth/devices/granular_sampler.h"

namespace vexa::synth {

// Not built yet: the slot stays without a device.
std::unique_ptr<Device> makeGranularSampler(const DeviceInit&) { return nullptr; }

// Not built yet: the slot stays without a device.
std::unique_ptr<Device> makeBankGranularSampler(const DeviceInit&) { return nullptr; }

}  // namespace vexa::synth
