#pragma once
#include <memory>

#include "synth/device.h"

namespace vexa::synth {

// Type 7: polyphonic synthesizer.
std::unique_ptr<Device> makePolySynth(const DeviceInit& init);

}  // namespace vexa::synth
