#include "platform/samples/installed_samples.h"

#if HAVE_VEXA_PLATFORM_SOUNDBANK
#include "platform/soundbank/default_sample_services.h"
#endif

namespace vexa::platform {

const SampleServices& installedSampleServices() {
#if HAVE_VEXA_PLATFORM_SOUNDBANK
    return defaultSampleServices();
#else
    static const SampleServices none{};  // no codec, no bank: sample devices stay silent
    return none;
#endif
}

}  // namespace vexa::platform
