#pragma once
#include <memory>

#include "synth/device.h"

namespace vexa::synth {

// Type 3: monophonic synthesizer.
std::unique_ptr<Device> makeMonoSynth(const DeviceInit& init);

}  // namespace vexa::synth
