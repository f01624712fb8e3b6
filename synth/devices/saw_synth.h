#pragma once
#include <memory>

#include "synth/device.h"

namespace vexa::synth {

// Type 17: saw synthesizer.
std::unique_ptr<Device> makeSawSynth(const DeviceInit& init);

}  // namespace vexa::synth
