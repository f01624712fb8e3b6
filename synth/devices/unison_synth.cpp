#include "synth/devices/unison_synth.h"

namespace vexa::synth {

// Not built yet: the slot stays without a device.
std::unique_ptr<Device> makeUnisonSynth(const DeviceInit&) { return nullptr; }

}  // namespace vexa::synth
