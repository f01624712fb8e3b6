#pragma once
// The sample services of the Linux tools and presentation: the libgsm decoder and the sound
// bank found by findSoundBank() (none found: no bank, so type-23 devices stay silent).
#include <filesystem>
#include <optional>

#include "platform/samples/sample_services.h"

namespace vexa::platform {

// Looked up once, on the first call; the objects live for the whole program.
const SampleServices& defaultSampleServices();
// The bank file defaultSampleServices() uses, if any.
std::optional<std::filesystem::path> defaultSoundBankPath();

}  // namespace vexa::platform
