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
    std::string name;                  // the first track name meta event; empty if none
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
    std::vector<MidiTempo> tempos;              // every track's, by tick
    std::vector<MidiTimeSignature> signatures;  // by tick
};

// Rows a song holds at most (rows 0 to 65534).
constexpr std::uint64_t kMaxSongRows = 65535;

// The row of a tick at `rowsPerBeat` rows per quarter note, to the nearest row.
inline std::uint64_t rowOfTick(std::uint64_t tick, std::uint64_t ticksPerQuarter, std::uint64_t rowsPerBeat) {
    return (2 * tick * rowsPerBeat + ticksPerQuarter) / (2 * ticksPerQuarter);
}

struct MidiReadOptions {
    // When set (1..255), a track keeps its notes up to the first one that lies past the last
    // row of a song at this many rows per beat, and after it only the first note-on below
    // key 12 (C-0): enough for the import to refuse the track for its first fault, without
    // holding millions of notes that can never be placed.
    int rowsPerBeat = 0;
};

// The file, or nothing with `error` set ("track 2, byte 118: ...").
std::optional<MidiFile> readMidiFile(std::span<const std::uint8_t> bytes, std::string& error,
                                     const MidiReadOptions& options = {});

}  // namespace vexa::live
