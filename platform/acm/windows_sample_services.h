#pragma once
// The sample services of the Windows programs: GSM 6.10 through the Audio Compression
// Manager and the system's General MIDI sound bank (none found: type-23 devices stay silent).
#include "platform/samples/sample_services.h"

namespace vexa::platform {

// Made on the first call; the objects live for the whole program.
const SampleServices& defaultSampleServices();

}  // namespace vexa::platform
