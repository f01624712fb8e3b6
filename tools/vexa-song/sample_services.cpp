/*
 * Hands out one shared, default-built set of sample services.
 */
#include "tools/vexa-song/sample_services.h"

namespace vexa::tools::song {

const synth::SampleServices& sampleServices() {
    static const synth::SampleServices services{};
    return services;
}

}  // namespace vexa::tools::song
