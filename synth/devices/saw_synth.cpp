#include "synth/devices/saw_synth.h"

namespace vexa::synth {

// Not built yet: the slot stays without a device.
std::unique_ptr<Device> makeSawSynth(const DeviceInit&) { return nullptr; }

}  // namespace vexa::synth
