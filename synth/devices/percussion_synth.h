#pragma once
#include <memory>

#include "synth/device.h"

namespace vexa::synth {

// Type 1: percussion synthesizer.
std::unique_ptr<Device> makePercussionSynth(const DeviceInit& init);

}  // namespace vexa::synth
