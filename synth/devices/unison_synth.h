#pragma once
#include <memory>

#include "synth/device.h"

namespace vexa::synth {

// Type 20: unison synthesizer.
std::unique_ptr<Device> makeUnisonSynth(const DeviceInit& init);

}  // namespace vexa::synth
