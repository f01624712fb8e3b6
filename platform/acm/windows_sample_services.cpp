#include "platform/acm/windows_sample_services.h"

#include "platform/acm/acm_gsm_decoder.h"
#include "platform/acm/system_sound_bank.h"

namespace vexa::platform {

namespace {

struct WindowsServices {
    AcmGsmDecoder decoder;
    SystemSoundBank bank;
    SampleServices services;

    WindowsServices() {
        services.decoder = &decoder;
        // The bank is looked for again at every read, as the files may come and go; the
        // devices see "no bank" through readWave's false.
        services.soundBank = &bank;
    }
};

}  // namespace

const SampleServices& defaultSampleServices() {
    static const WindowsServices services;
    return services.services;
}

}  // namespace vexa::platform
