#pragma once
// Standard MIDI Files (format 0 and 1, ticks per quarter note): the notes of each track, the
// tempo changes and the time signatures. The reader trusts nothing in the file: a malformed
// one is refused with the track and byte where reading failed.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vexa::live {

struct MidiNoteEvent {
    std::uint64_t tick = 0;
    bool on = true;  // a note-on of velocity 0 is a note-off
    int key = 0;
    int velocity = 0;
    int channel = 0;
};

struct MidiTrack {
    std::string name;  // the first track name meta event; empty if none
    std::vector<MidiNoteEvent> notes;  // in file order (ticks never decrease)
};

struct MidiTempo {
    std::uint64_t tick = 0;
    std::uint32_t microsecondsPerQuarter = 500000;
    int track = 0;
};

struct MidiTimeSignature {
    std::uint64_t tick = 0;
    int numerator = 4;
    int denominator = 4;  // a power of two
};

struct MidiFile {
    int format = 0;
    int ticksPerQuarter = 0;
    std::vector<MidiTrack> tracks;
    std::vector<MidiTempo> tempos;  // every track's, by tick
    std::vector<MidiTimeSignature> signatures;  // by tick
};

// The file, or nothing with `error` set ("track 2, byte 118: ...").
std::optional<MidiFile> readMidiFile(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace vexa::live
