#include "lv2/sample_services.h"

#if HAVE_VEXA_PLATFORM_SOUNDBANK
#include "platform/soundbank/default_sample_services.h"
#endif

namespace vexa::lv2 {

const synth::SampleServices& sampleServices() {
#if HAVE_VEXA_PLATFORM_SOUNDBANK
    return platform::defaultSampleServices();
#else
    static const synth::SampleServices none{};  // no codec, no bank: sample devices stay silent
    return none;
#endif
}

}  // namespace vexa::lv2
