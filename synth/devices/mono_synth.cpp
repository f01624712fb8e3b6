#include "synth/devices/mono_synth.h"

namespace vexa::synth {

// Not built yet: the slot stays without a device.
std::unique_ptr<Device> makeMonoSynth(const DeviceInit&) { return nullptr; }

}  // namespace vexa::synth
