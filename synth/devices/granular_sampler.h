#pragma once
#include <memory>

#include "synth/device.h"

namespace vexa::synth {

// Type 21: granular sampler with its sample in the song.
std::unique_ptr<Device> makeGranularSampler(const DeviceInit& init);
// Type 23: granular sampler reading the sound bank.
std::unique_ptr<Device> makeBankGranularSampler(const DeviceInit& init);

}  // namespace vexa::synth
