/*
 * Keeps, for one device, which key each note column holds and which byte the current row has
 * there. beginRow clears the row's bytes but not held_, noteOn and noteOff then change both, and
 * place runs them in an order that lets a new note reuse a column just released. Code that calls
 * noteOn and noteOff directly needs beginRow before each row.
 */
#include "live/note_columns.h"

#include <algorithm>

namespace vexa::live {

std::uint8_t noteByteForKey(int key) {
    if (key < 12 || key > 127) return 0;
    // The highest key, 127, gives 0x98, so a note byte is never mistaken for kRelease.
    return static_cast<std::uint8_t>(((key / 12 - 1) << 4) | (key % 12 + 1));
}

void NoteColumns::reset(int columns) {
    columns_ = std::clamp(columns, 0, synth::kMaxNoteColumns);
    held_.fill(-1);
    started_.fill(-1);
    since_.fill(0);
    releaseNext_.fill(false);
    bytes_.fill(0);
}

void NoteColumns::beginRow() {
    bytes_.fill(0);
    started_.fill(-1);
    for (int c = 0; c < columns_; ++c)
        if (releaseNext_[c]) {
            releaseNext_[c] = false;
            bytes_[c] = kRelease;
        }
}

int NoteColumns::noteOn(int key, bool steal) {
    int column = -1;
    for (int c = 0; c < columns_ && column < 0; ++c)
        if (held_[c] < 0 && (bytes_[c] == 0 || bytes_[c] == kRelease)) column = c;
    if (column < 0 && steal)
        for (int c = 0; c < columns_; ++c)
            if (started_[c] < 0 && (column < 0 || since_[c] < since_[column])) column = c;
    if (column < 0) return -1;
    held_[column] = key;
    started_[column] = key;
    // The growing clock makes the lowest since_ the oldest start, for stealing and for noteOff.
    since_[column] = ++clock_;
    releaseNext_[column] = false;
    bytes_[column] = 1;  // taken; the caller writes the note byte
    return column;
}

int NoteColumns::noteOff(int key) {
    int column = -1;
    for (int c = 0; c < columns_; ++c)
        if (held_[c] == key && (column < 0 || since_[c] < since_[column])) column = c;
    if (column < 0) return -1;
    held_[column] = -1;
    // A note started in this row already fills the column's byte, so its release waits for the
    // next beginRow.
    if (started_[column] >= 0) {
        releaseNext_[column] = true;
    } else {
        bytes_[column] = kRelease;
    }
    return column;
}

void NoteColumns::place(const Event* events, int count, bool steal, int* columns) {
    beginRow();
    count = std::min(count, kMaxRowEvents);
    // Filled before any event is applied, because the passes below change held_.
    std::array<bool, kMaxRowEvents> heldBefore{};
    for (int i = 0; i < count; ++i) {
        columns[i] = -1;
        if (events[i].on) continue;
        for (int c = 0; c < columns_; ++c) heldBefore[i] = heldBefore[i] || held_[c] == events[i].key;
    }
    for (int i = 0; i < count; ++i)
        if (!events[i].on && heldBefore[i]) columns[i] = noteOff(events[i].key);
    for (int i = 0; i < count; ++i)
        if (events[i].on) columns[i] = noteOn(events[i].key, steal);
    for (int i = 0; i < count; ++i)
        if (!events[i].on && !heldBefore[i]) columns[i] = noteOff(events[i].key);
}

void NoteColumns::releaseAll() {
    for (int c = 0; c < columns_; ++c)
        if (held_[c] >= 0) noteOff(held_[c]);
}

}  // namespace vexa::live
