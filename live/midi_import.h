#pragma once
// A MIDI file as song source: each track with notes becomes a device slot named after the
// track, its notes placed in note columns row by row as the plugins place them while playing
// (note_columns.h), the tempo changes in the control track.
#include <functional>
#include <optional>
#include <string>

#include "live/device_block.h"
#include "live/midi_file.h"

namespace vexa::live {

struct MidiImportOptions {
    int rowsPerBeat = 4;
    // The device for a slot name, when the caller has one (from a song); else the default
    // instrument plays the track.
    std::function<std::optional<DeviceSettings>(const std::string& name)> device;
};

struct MidiImport {
    std::string source;   // song source
    std::string summary;  // one line: what was rounded
    std::string error;    // empty on success: names the track, bar and beat
    explicit operator bool() const { return error.empty(); }
};

MidiImport importMidi(const MidiFile& file, const MidiImportOptions& options);

// The instrument a track gets when no device is given: a saw synth that sounds.
DeviceSettings defaultInstrument(const std::string& name);

}  // namespace vexa::live
