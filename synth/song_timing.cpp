#include "synth/song_timing.h"

#include "synth/audio_format.h"

namespace vexa::synth {

std::int64_t framesForRows(const Song& song, std::uint32_t rows) {
    int tempo = song.tempo;
    int rowsPerBeat = song.rowsPerBeat;
    int samplesPerRow = samplesPerRowFor(tempo, rowsPerBeat);
    std::int64_t frames = 0;
    const ControlTrack& control = song.control;
    for (std::uint32_t k = 0; k < rows; ++k) {
        if (k >= control.rows()) {
            // Past the control track every remaining row has the same length.
            frames += static_cast<std::int64_t>(samplesPerRow) * (rows - k);
            break;
        }
        if (control.rowsPerBeat[k] != 0xFF) rowsPerBeat = control.rowsPerBeat[k];
        if (control.tempo[k] != 0xFF) tempo = control.tempo[k];
        samplesPerRow = samplesPerRowFor(tempo, rowsPerBeat);
        frames += samplesPerRow;
    }
    return frames;
}

}  // namespace vexa::synth
