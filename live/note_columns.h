#pragma once
// Notes from a keyboard or a MIDI file placed in a device's note columns, one row at a time,
// as a song holds them: a note-on takes the lowest column that holds no note and has no note
// started in this row (a release written there in this row gives way to the note, which
// releases the column's previous voice anyway); a note-off writes the release into the column
// that holds the key. A column carries one byte per row, so a note that ends in the row it
// started in is released one row later.
//
// The events of one row are placed together (place): first the note-offs of notes held from
// earlier rows, then the note-ons in order, then the note-offs of notes started in this row.
// So a line played legato (the next note a little before or after the end of the last one,
// within the row) stays in one column.
#include <array>
#include <cstdint>

#include "synth/audio_format.h"

namespace vexa::live {

// The note byte of a MIDI key (60 = C-4 = 0x41): octave in the high four bits, semitone 1..12
// in the low ones. Keys below 12 (octave -1) have no note byte: 0.
std::uint8_t noteByteForKey(int key);

class NoteColumns {
public:
    static constexpr std::uint8_t kRelease = 0xFF;

    struct Event {
        bool on = true;
        int key = 0;
        int velocity = 0;
        int channel = 0;
    };

    explicit NoteColumns(int columns = 0) { reset(columns); }
    void reset(int columns);
    int columns() const { return columns_; }

    // Starts a row: every byte empty, then the releases held over from the last row.
    void beginRow();
    // The column the key starts in, or -1 when every column is taken (held, or written in
    // this row). `steal` then takes the column whose note started longest ago, provided nothing
    // was written in it in this row (its note is released as the new one starts, as a song's
    // next note in a column does); -1 when there is none.
    int noteOn(int key, bool steal = false);
    // Releases the oldest column holding the key; the column, or -1 when no column holds it.
    int noteOff(int key);
    // Releases every held note in this row (or the next, for notes started in this row).
    void releaseAll();
    // Starts a row and places its events (at most kMaxRowEvents; the rest are left out) in the
    // order above. `columns[i]` receives the column of event i: for a note-on the column it
    // starts in, or -1 when it found none.
    static constexpr int kMaxRowEvents = 256;
    void place(const Event* events, int count, bool steal, int* columns);

    // What the current row holds in a column: 0 nothing, kRelease, else a note started here
    // (startedKey gives its key).
    std::uint8_t byte(int column) const { return bytes_[column]; }
    int startedKey(int column) const { return started_[column]; }
    int heldKey(int column) const { return held_[column]; }

private:
    int columns_ = 0;
    std::uint32_t clock_ = 0;
    std::array<int, synth::kMaxNoteColumns> held_{};     // key, -1 for none
    std::array<int, synth::kMaxNoteColumns> started_{};  // key started in this row, -1 for none
    std::array<std::uint32_t, synth::kMaxNoteColumns> since_{};
    std::array<bool, synth::kMaxNoteColumns> releaseNext_{};
    std::array<std::uint8_t, synth::kMaxNoteColumns> bytes_{};
};

}  // namespace vexa::live
