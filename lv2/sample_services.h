#pragma once
// The GSM decoder and sound bank the plugins' sample devices use, when the build has them.
#include "platform/samples/sample_services.h"

namespace vexa::lv2 {

const synth::SampleServices& sampleServices();

}  // namespace vexa::lv2
