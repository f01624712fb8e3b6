#include "tools/vexa-song/installed_samples.h"

#if HAVE_VEXA_PLATFORM_SOUNDBANK
#include "platform/soundbank/default_sample_services.h"
#endif

namespace vexa::tools::song {

const synth::SampleServices& installedSamples() {
#if HAVE_VEXA_PLATFORM_SOUNDBANK
    return platform::defaultSampleServices();
#else
    static const synth::SampleServices none{};  // no codec, no bank: sample devices stay silent
    return none;
#endif
}

}  // namespace vexa::tools::song
