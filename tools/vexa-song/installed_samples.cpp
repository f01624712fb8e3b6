/*
 * Chooses the sample services for the song tools at build time and measures songs against them.
 * The budget check reads the same services that installedSamples returns, so its verdict depends
 * on whether the build has the sound bank.
 */
#include "tools/vexa-song/installed_samples.h"

#include "synth/sample_budget.h"
#include "tools/common/tool_error.h"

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

void checkSampleBudget(const std::string& label, const synth::Song& song) {
    const std::string error = synth::sampleBudgetError(song, installedSamples());
    // An empty label stands for the compiled-in song.
    if (!error.empty()) throw badInput((label.empty() ? std::string("compiled-in song") : label) + ": " + error);
}

}  // namespace vexa::tools::song
