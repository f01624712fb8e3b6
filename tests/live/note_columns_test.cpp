// Notes placed in note columns row by row, as a song holds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live/note_columns.h"

namespace vexa::live {
namespace {

using Event = NoteColumns::Event;

// Each row's events, then the row as text: per column "." nothing, "=" release, else the key.
struct Case {
    const char* name;
    int columns;
    bool steal;
    std::vector<std::vector<Event>> rows;
    // One text for each entry of rows, as the test looks both up by the same index.
    std::vector<std::string> expected;
};

// Shows what the row writes, not what sounds: a column whose note is merely held has byte 0 and
// prints ".". In the release case the second row is ". =" while 60 goes on sounding in column 0.
std::string rowText(const NoteColumns& n) {
    std::string out;
    for (int c = 0; c < n.columns(); ++c) {
        if (c) out += ' ';
        const int b = n.byte(c);
        out += b == 0 ? "." : b == NoteColumns::kRelease ? "=" : std::to_string(n.startedKey(c));
    }
    return out;
}

Event on(int key) { return {true, key, 100, 0}; }
Event off(int key) { return {false, key, 0, 0}; }

TEST(NoteColumns, PlacesRowsAsASongHoldsThem) {
    const std::vector<Case> cases = {
        {"a chord fills columns from the left", 3, false, {{on(60), on(64), on(67)}}, {"60 64 67"}},
        {"a release lands in the note's column", 2, false, {{on(60), on(64)}, {off(64)}}, {"60 64", ". ="}},
        {"a note ending in its own row is released a row later", 1, false, {{on(60), off(60)}, {}}, {"60", "="}},
        {"legato: the next note takes the column its predecessor leaves",
         1,
         false,
         {{on(60)}, {on(62), off(60)}, {off(62), on(64)}},
         {"60", "62", "64"}},
        {"a released column is free again",
         2,
         false,
         {{on(60), on(62)}, {off(60)}, {on(64)}},
         {"60 62", "= .", "64 ."}},
        {"too many notes: the last finds no column", 2, false, {{on(60), on(62), on(64)}, {off(64)}}, {"60 62", ". ."}},
        {"stealing takes the oldest note's column", 2, true, {{on(60)}, {on(62)}, {on(64)}}, {"60 .", ". 62", "64 ."}},
        {"stealing never takes a column started in the same row", 1, true, {{on(60), on(62)}}, {"60"}},
        {"a note-off of a key nobody holds does nothing", 2, false, {{off(70)}}, {". ."}},
        {"a repeated key takes a second column", 2, false, {{on(60)}, {on(60)}, {off(60)}}, {"60 .", ". 60", "= ."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One object serves all rows of a case, because held notes and a release put off to the
        // next row carry over between calls.
        NoteColumns n(c.columns);
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            // The extra element gives place a real buffer even for a row without events.
            std::vector<int> placed(c.rows[r].size() + 1);
            n.place(c.rows[r].data(), static_cast<int>(c.rows[r].size()), c.steal, placed.data());
            EXPECT_EQ(rowText(n), c.expected[r]) << "row " << r;
        }
    }
}

// The high digit is the octave, key / 12 - 1, and the low digit the semitone plus one. Key 69
// gives octave 4 and semitone 9, so 0x4A. The plus one keeps C-0 apart from 0, which means no
// note.
TEST(NoteColumns, NoteBytesOfKeys) {
    EXPECT_EQ(noteByteForKey(60), 0x41);   // C-4
    EXPECT_EQ(noteByteForKey(69), 0x4A);   // A-4, 440 Hz
    EXPECT_EQ(noteByteForKey(12), 0x01);   // C-0
    EXPECT_EQ(noteByteForKey(127), 0x98);  // G-9
    EXPECT_EQ(noteByteForKey(11), 0);      // no octave -1
}

}  // namespace
}  // namespace vexa::live
