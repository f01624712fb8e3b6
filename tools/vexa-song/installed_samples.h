#pragma once
// The GSM decoder and sound bank the sample-playing devices use, when this build has them.
#include <string>

#include "platform/samples/sample_services.h"
#include "synth/song.h"

namespace vexa::tools::song {

const synth::SampleServices& installedSamples();

// Throws ToolError (exit 2) naming the budget when the song's stored samples and the bank
// waves it reads from the installed bank pass the one song's decoded-sample budget.
void checkSampleBudget(const std::string& label, const synth::Song& song);

}  // namespace vexa::tools::song
