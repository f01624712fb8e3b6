#include "synth/devices/distortion.h"

namespace vexa::synth {

// Not built yet: the slot stays without a device.
std::unique_ptr<Device> makeClipper(const DeviceInit&) { return nullptr; }

// Not built yet: the slot stays without a device.
std::unique_ptr<Device> makeCompressor(const DeviceInit&) { return nullptr; }

// Not built yet: the slot stays without a device.
std::unique_ptr<Device> makeWavefolder(const DeviceInit&) { return nullptr; }

}  // namespace vexa::synth
