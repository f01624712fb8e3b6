/*
 * Builds one decoder and at most one bank on the first call to either public function, then hands
 * out references to that single instance.
 */
#include "platform/soundbank/default_sample_services.h"

#include "platform/gsm/gsm_decoder.h"
#include "platform/soundbank/file_sound_bank.h"

namespace vexa::platform {

namespace {

// `services` points at the sibling members, so a copy would still point into the original; the
// instance is built in place and shared by reference.
struct DefaultServices {
    GsmDecoder decoder;
    std::optional<FileSoundBank> bank;
    SampleServices services;

    DefaultServices() {
        if (auto path = findSoundBank()) bank.emplace(*path);
        services.decoder = &decoder;
        services.soundBank = bank ? &*bank : nullptr;
    }
};

const DefaultServices& instance() {
    static const DefaultServices services;
    return services;
}

}  // namespace

const SampleServices& defaultSampleServices() { return instance().services; }

std::optional<std::filesystem::path> defaultSoundBankPath() {
    const auto& bank = instance().bank;
    return bank ? std::optional(bank->path()) : std::nullopt;
}

}  // namespace vexa::platform
