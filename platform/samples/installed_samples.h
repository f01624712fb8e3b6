#pragma once
// The sample services of this machine's Linux programs (vexa-song, the plugins): the libgsm
// decoder and the sound bank where the build has them, none otherwise (the sample devices then
// stay silent). Library vexa_installed_samples, defined in platform/CMakeLists.txt.
#include "platform/samples/sample_services.h"

namespace vexa::platform {

const SampleServices& installedSampleServices();

}  // namespace vexa::platform
