#pragma once
// vexa-song render --stems: the full mix and one WAV per instrument (see stems.h), rendered
// side by side on the machine's cores.
#include <string>

#include "tools/common/wav_writer.h"
#include "tools/vexa-song/render_length.h"

namespace vexa::tools::song {

// Writes DIR/mix.wav (and `mixOutput` when given) and DIR/NN-name.wav per instrument slot;
// prints which files hold what. Returns the exit code.
int renderStems(const std::string& songPath, const std::string& dir, const std::string& mixOutput, RenderLength length,
                int blockFrames, WavFormat format);

}  // namespace vexa::tools::song
