#pragma once
// A song rendered offline into a WAV file: the audio thread's block rule without the clock,
// s16 with the master volume (as heard) or the master bus as f32.
#include <cstdint>
#include <functional>
#include <string>

#include "synth/song_renderer.h"
#include "tools/common/wav_writer.h"

namespace vexa::tools::song {

// Renders `frames` frames of `renderer` from where it stands into `path`; `progress`, when
// given, hears the frames done after every block. Throws ToolError when the file fails.
void renderToWav(synth::SongRenderer& renderer, const std::string& path, std::int64_t frames, int blockFrames,
                 WavFormat format, const std::function<void(std::int64_t)>& progress = {});

}  // namespace vexa::tools::song
