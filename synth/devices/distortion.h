#pragma once
#include <memory>

#include "synth/device.h"

namespace vexa::synth {

// Type 2: hard clipper.
std::unique_ptr<Device> makeClipper(const DeviceInit& init);
// Type 6: static compressor curve.
std::unique_ptr<Device> makeCompressor(const DeviceInit& init);
// Type 15: wavefolder.
std::unique_ptr<Device> makeWavefolder(const DeviceInit& init);

}  // namespace vexa::synth
