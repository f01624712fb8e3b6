#pragma once
// The capture's soundtrack: the compiled-in song rendered offline with the presentation's
// renderer from its start, with the frames before the first video frame's audio frame
// dropped, so audio frame k x 44100 / fps lines up with video frame k.
#include <string>

#include "tools/vexa-capture/capture_settings.h"

namespace vexa::capture {

// Writes a 16-bit stereo 44.1 kHz WAV (through a temporary name); throws ToolError.
void writeSoundtrack(const std::string& path, const CaptureSettings& settings);

}  // namespace vexa::capture
