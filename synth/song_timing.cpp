/*
 * Converts between rows and frames by replaying the tempo rules of SongRenderer::advanceRow
 * without rendering. Each walk starts from the song's own tempo and rows per beat, applies a row's
 * control values before measuring that row, and treats 0xFF as no change. Lengths are added as
 * whole samples per row, so the sums match the renderer's row lengths.
 */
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
        // With 10 rows asked for and a control track of 4, the loop adds four single rows and then
        // six equal ones in one product, widened to 64 bits first.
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

void rowStartFrames(const Song& song, std::vector<std::int64_t>& starts) {
    // The extra entry holds the end of the last row, which is the length of the whole song in
    // frames.
    starts.resize(std::size_t{song.songLength} + 1);
    int tempo = song.tempo;
    int rowsPerBeat = song.rowsPerBeat;
    int samplesPerRow = samplesPerRowFor(tempo, rowsPerBeat);
    const ControlTrack& control = song.control;
    std::int64_t frames = 0;
    for (std::uint32_t k = 0; k < song.songLength; ++k) {
        starts[k] = frames;
        // Past the control track every remaining row keeps the last length.
        if (k < control.rows()) {
            if (control.rowsPerBeat[k] != 0xFF) rowsPerBeat = control.rowsPerBeat[k];
            if (control.tempo[k] != 0xFF) tempo = control.tempo[k];
            samplesPerRow = samplesPerRowFor(tempo, rowsPerBeat);
        }
        frames += samplesPerRow;
    }
    starts[song.songLength] = frames;
}

RowPosition rowAtFrame(const Song& song, std::int64_t frame) {
    int tempo = song.tempo;
    int rowsPerBeat = song.rowsPerBeat;
    const ControlTrack& control = song.control;
    RowPosition at;
    // The song's length is not consulted, so a frame beyond the end gives a row number past the
    // last row.
    for (;; ++at.row) {
        if (at.row < control.rows()) {
            if (control.rowsPerBeat[at.row] != 0xFF) rowsPerBeat = control.rowsPerBeat[at.row];
            if (control.tempo[at.row] != 0xFF) tempo = control.tempo[at.row];
        }
        const std::int64_t length = samplesPerRowFor(tempo, rowsPerBeat);
        // Jumps over whole rows at once. With length 1000, firstFrame 5000 and frame 7300, skipped
        // is 2, so the row moves on by 2 and starts at 7000.
        if (at.row >= control.rows() && frame >= at.firstFrame + length) {
            // Past the control track every row has the same length.
            const std::int64_t skipped = (frame - at.firstFrame) / length;
            at.row += static_cast<std::uint32_t>(skipped);
            at.firstFrame += skipped * length;
            return at;
        }
        // The end is exclusive: a frame equal to firstFrame + length belongs to the next row.
        // Negative frames stop here at row 0.
        if (frame < at.firstFrame + length) return at;
        at.firstFrame += length;
    }
}

}  // namespace vexa::synth
