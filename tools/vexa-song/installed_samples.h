#pragma once
// The GSM decoder and sound bank the sample-playing devices use, when this build has them.
#include "platform/samples/sample_services.h"

namespace vexa::tools::song {

const synth::SampleServices& installedSamples();

}  // namespace vexa::tools::song
