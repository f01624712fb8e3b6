// MIDI files written here, read and turned into song source, compiled and rendered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "live/midi_file.h"
#include "live/midi_import.h"
#include "synth/audio_format.h"
#include "synth/device_types.h"
#include "synth/offline_render.h"
#include "synth/song_renderer.h"
#include "synth/source/song_source.h"

namespace vexa::live {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes a MIDI variable-length number: seven bits per byte, highest group first, with the top bit
// set on each byte but the last. 960 gives 0x40 as its last group and 960 >> 7 = 7 before it, so
// the bytes are 87 40. Zero still writes one byte.
void varLength(Bytes& out, std::uint32_t v) {
    Bytes groups = {static_cast<std::uint8_t>(v & 0x7F)};
    while (v >>= 7) groups.insert(groups.begin(), static_cast<std::uint8_t>(0x80 | (v & 0x7F)));
    out.insert(out.end(), groups.begin(), groups.end());
}

// A track from (absolute tick, event bytes) pairs, with its end-of-track event.
struct Ev {
    std::uint32_t tick;
    Bytes bytes;
};
// Ticks in the list must not go down: the delta is unsigned, and a step back would wrap to a huge
// value. Events at the same tick get delta 0 and keep their list order, which the legato case
// relies on.
Bytes track(std::vector<Ev> events) {
    Bytes body;
    std::uint32_t last = 0;
    for (const Ev& e : events) {
        varLength(body, e.tick - last);
        last = e.tick;
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    // Delta 0 puts the end of the track at the tick of its last event.
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    Bytes out = {'M', 'T', 'r', 'k'};
    // The chunk length is four bytes, high byte first. It counts the body with its end-of-track
    // event but not the eight bytes of the chunk's own header.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(body.size() >> s));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
// Header chunk (its length is 6) followed by the tracks. The track count is written as one byte
// under a fixed zero, so 255 tracks is the limit here. ppq fills both bytes of the time division,
// which lets a test pass 0xE728: its top bit marks SMPTE time instead of ticks per quarter note.
Bytes file(int format, int ppq, const std::vector<Bytes>& tracks) {
    Bytes out = {'M',
                 'T',
                 'h',
                 'd',
                 0,
                 0,
                 0,
                 6,
                 0,
                 static_cast<std::uint8_t>(format),
                 0,
                 static_cast<std::uint8_t>(tracks.size()),
                 static_cast<std::uint8_t>(ppq >> 8),
                 static_cast<std::uint8_t>(ppq)};
    for (const Bytes& t : tracks) out.insert(out.end(), t.begin(), t.end());
    return out;
}
Bytes name(const std::string& n) {
    Bytes b = {0xFF, 0x03};
    // The length has to be variable too: the name of 100004 characters used further down needs
    // three bytes for it.
    varLength(b, static_cast<std::uint32_t>(n.size()));
    b.insert(b.end(), n.begin(), n.end());
    return b;
}
// Takes microseconds per quarter note, stored in three bytes. The tempo in bpm is 60000000 / us,
// so 600000 is 100 bpm and 200000 is 300 bpm.
Bytes tempo(std::uint32_t us) {
    return {0xFF,
            0x51,
            0x03,
            static_cast<std::uint8_t>(us >> 16),
            static_cast<std::uint8_t>(us >> 8),
            static_cast<std::uint8_t>(us)};
}
Bytes on(int key) { return {0x90, static_cast<std::uint8_t>(key), 100}; }
Bytes off(int key) { return {0x80, static_cast<std::uint8_t>(key), 0}; }

// A file that cannot be read comes back as an import holding only the reader's error, so the tests
// look in one place for the errors of both steps.
MidiImport import(const Bytes& bytes, MidiImportOptions options = {}) {
    std::string error;
    const auto midi = readMidiFile(bytes, error);
    if (!midi) return {{}, {}, error};
    return importMidi(*midi, options);
}

synth::Song compile(const std::string& source) {
    const auto compiled = synth::source::compileSource(source);
    // The streamed text is evaluated only when the check fails, so a successful compile needs no
    // error to be set.
    EXPECT_TRUE(compiled) << compiled.error->line << ": " << compiled.error->message << "\n" << source;
    auto read = synth::readSong(compiled.blob);
    EXPECT_TRUE(read);
    return std::move(*read.song);
}

// The note byte in a row and column of a slot.
int noteAt(const synth::Song& song, int slot, int row, int column) {
    // A block stores its bytes column by column, the parameter columns before the note columns.
    // With P parameter columns and R rows, row 14 of note column 1 is at (P + 1) * R + 14.
    const synth::DeviceBlock& b = song.blocks[slot];
    const int at = (synth::parameterColumns(b.type) + column) * b.rowCount + row;
    return song.rows(b)[at];
}

const Bytes kTempoTrack = track({{0, tempo(600000)}, {1920, tempo(500000)}});  // 100 bpm, 120 from bar 2

TEST(MidiImport, TracksBecomeSlotsWithNotesOnTheirRows) {
    // At 480 ticks per beat and 4 rows per beat a row is 120 ticks, so 960 is row 8 and 1700 is
    // 14.17. That is the one event off the grid, hence the single moved note in the summary.
    const Bytes lead = track({{0, name("Lead Synth")},
                              {960, on(60)},    // beat 3: row 8
                              {1440, off(60)},  // row 12
                              {1440, on(64)},   // row 12, the same column (legato)
                              {1700, on(67)},   // 14.17 rows: row 14
                              {1920, off(64)},
                              {1920, off(67)}});  // row 16
    const MidiImport got = import(file(1, 480, {kTempoTrack, lead}));
    ASSERT_TRUE(got) << got.error;
    EXPECT_NE(got.summary.find("1 moved to the nearest row"), std::string::npos) << got.summary;
    const synth::Song song = compile(got.source);
    // The tempo track has no notes and gets no device, so the lead is slot 1.
    ASSERT_EQ(song.deviceCount, 2);
    EXPECT_NE(got.source.find("device leadSynth saw"), std::string::npos) << got.source;
    EXPECT_EQ(song.tempo, 100);
    // The tempo change at tick 1920 falls on row 1920 / 120 = 16.
    EXPECT_EQ(song.control.tempo[16], 120);
    EXPECT_EQ(noteAt(song, 1, 8, 0), 0x41);
    EXPECT_EQ(noteAt(song, 1, 12, 0), 0x45);  // E-4 takes the column C-4 leaves
    // Key 67 starts while 64 still holds column 0, so it needs a second column.
    EXPECT_EQ(noteAt(song, 1, 14, 1), 0x48);
    // 0xFF is the release byte; both keys end at tick 1920, row 16.
    EXPECT_EQ(noteAt(song, 1, 16, 0), 0xFF);
    EXPECT_EQ(noteAt(song, 1, 16, 1), 0xFF);
    EXPECT_EQ(song.blocks[1].voiceColumns, 2);  // as many as the track needs

    // Rendered: silent until the first note's row, sounding from there.
    synth::SongRenderer renderer(song);
    const int rowFrames = synth::samplesPerRowFor(100, 4);
    const std::vector<float> out = synth::renderFrames(renderer, 9 * rowFrames);
    // The output interleaves two channels, so row 8 starts at float 2 * 8 * rowFrames, and i / 2
    // is the frame. The tempo change comes only at row 16, so the rows rendered here are equally
    // long.
    for (int i = 0; i < 2 * 8 * rowFrames; ++i) ASSERT_EQ(out[i], 0.0f) << "frame " << i / 2;
    bool sounds = false;
    for (int i = 2 * 8 * rowFrames; i < 2 * 9 * rowFrames; ++i) sounds = sounds || out[i] != 0.0f;
    EXPECT_TRUE(sounds);
}

TEST(MidiImport, FormatZeroAndRowsPerBeat) {
    const Bytes one = track({{0, on(72)}, {120, off(72)}});
    MidiImportOptions options;
    options.rowsPerBeat = 8;
    const MidiImport got = import(file(0, 240, {one}), options);
    ASSERT_TRUE(got) << got.error;
    const synth::Song song = compile(got.source);
    EXPECT_EQ(song.rowsPerBeat, 8);
    EXPECT_EQ(noteAt(song, 1, 0, 0), 0x51);
    EXPECT_EQ(noteAt(song, 1, 4, 0), 0xFF);  // 120 ticks of 240 per beat: half a beat, 4 rows
    // The track has no name event, so its device is named by the track's number.
    EXPECT_NE(got.source.find("device track1 saw"), std::string::npos);
}

TEST(MidiImport, DevicesComeFromASongByTrackName) {
    const Bytes bass = track({{0, name("bass")}, {0, on(36)}, {480, off(36)}});
    MidiImportOptions options;
    options.device = [](const std::string& slot) -> std::optional<DeviceSettings> {
        if (slot != "bass") return std::nullopt;
        DeviceSettings s;
        s.type = 3;  // the mono synth
        // Values are indexed by parameter: index 0 appears in the source as wave1.
        s.values[0] = 2;
        return s;
    };
    const MidiImport got = import(file(1, 480, {bass}), options);
    ASSERT_TRUE(got) << got.error;
    EXPECT_NE(got.source.find("device bass mono\n  set wave1=2"), std::string::npos) << got.source;
    // The returned song is not needed: the checks inside compile are the test.
    compile(got.source);
}

TEST(MidiImport, WhatDoesNotFitIsAnErrorAtItsBarAndBeat) {
    // Positions count from 1: tick 2400 at 480 per beat is 5 beats in, so bar 2, beat 2. The byte
    // in the last case counts from 0: 14 bytes of file header, 8 of track header and one delta
    // byte put the stray 0x40 at 23.
    const struct {
        const char* what;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"eleven notes at once",
         file(1, 480,
              {track({{0, name("pad")},
                      {2400, on(60)},
                      {2400, on(61)},
                      {2400, on(62)},
                      {2400, on(63)},
                      {2400, on(64)},
                      {2400, on(65)},
                      {2400, on(66)},
                      {2400, on(67)},
                      {2400, on(68)},
                      {2400, on(69)},
                      {2400, on(70)}})}),
         "track 1 'pad', bar 2, beat 2: more notes at once than the 10 note columns"},
        {"a tempo over 255 bpm", file(1, 480, {track({{960, tempo(200000)}, {960, on(60)}})}),
         "track 1, bar 1, beat 3: tempo"},
        {"a key below C-0", file(1, 480, {track({{480, on(5)}})}), "bar 1, beat 2: key 5 is below C-0"},
        {"format 2", file(2, 480, {track({{0, on(60)}})}), "format 2 files are not supported"},
        {"SMPTE time", file(1, 0xE728, {track({{0, on(60)}})}), "SMPTE time"},
        {"no notes", file(1, 480, {track({{0, name("x")}})}), "no notes"},
        {"not a MIDI file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "not a Standard MIDI File"},
        {"a data byte without status", file(0, 480, {track({{0, {0x40, 0x40}}})}),
         "track 1, byte 23: a data byte without"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MidiImport got = import(c.bytes);
        EXPECT_NE(got.error.find(c.message), std::string::npos) << got.error;
    }
    // A track's name in a message is escaped and cut short, however long the name.
    const MidiImport named = import(
        file(1, 480, {track({{0, name("\x1b[2J" + std::string(100000, 'A'))}, {0, tempo(1)}, {0, on(60)}})}));
    // One microsecond per beat is far over 255 bpm, which brings up an error that quotes the name.
    // The failure text is cut to 200 characters so that an uncut name would not flood the log.
    EXPECT_NE(named.error.find("track 1 '\\x1B[2JAAA"), std::string::npos) << named.error.substr(0, 200);
    EXPECT_LT(named.error.size(), 300u);
    // More tracks with notes than a song holds devices is refused, not written as a source no
    // compiler takes (and with one name for all of them, not after minutes of naming them apart).
    const std::vector<Bytes> many(255, track({{0, name("same")}, {0, on(60)}, {480, off(60)}}));
    EXPECT_NE(import(file(1, 480, many)).error.find("track 255 'same', bar 1, beat 1: more than 254 tracks with notes"),
              std::string::npos);
    // One track fewer makes 254, the largest number accepted.
    EXPECT_TRUE(import(file(1, 480, std::vector<Bytes>(many.begin(), many.end() - 1))));
    // A file cut short anywhere is refused, never read past its end.
    const Bytes whole = file(1, 480, {kTempoTrack, track({{0, name("a")}, {0, on(60)}, {480, off(60)}})});
    // Runs from the empty file to one byte short. The span ends at n, so the reader is told of no
    // byte beyond the cut.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        std::string error;
        EXPECT_FALSE(readMidiFile(std::span(whole).first(n), error)) << n;
    }
}

// Notes past a song's last row are dropped while reading (a file of millions of them took
// almost a gigabyte to refuse), but what is kept gives the verdict a full read gives.
TEST(MidiImport, NotesPastTheLastRowAreNotKeptButStillRefused) {
    // At 1 tick per quarter note and 4 rows per beat, tick t is row 4t: tick 16384 is row 65536.
    const auto manyNotes = [](std::uint32_t from, std::uint32_t count, std::vector<Ev> after = {}) {
        // Each tick gets a note-on and its note-off. Events in `after` must not lie before the
        // last of these, since track needs rising ticks: 5000 notes from 16380 end at 21379, well
        // before 30000.
        std::vector<Ev> events = {{0, name("lead")}};
        for (std::uint32_t t = from; t < from + count; ++t)
            events.push_back({t, on(60)}), events.push_back({t, off(60)});
        events.insert(events.end(), after.begin(), after.end());
        return events;
    };
    // Tick 16383 is row 65532 and still fits; 16384 is the first past the end, 4096 bars of four
    // beats in, so bar 4097. The low key is reported although notes past the end come before it,
    // and the first of the two is named. In the last case the 3/4 signature stands in a later
    // track but still sets the position: 16384 is 5461 bars of 3 and one beat, so bar 5462, beat
    // 2.
    const struct {
        const char* what;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"notes one tick apart", file(0, 1, {track(manyNotes(16380, 5000))}),
         "track 1 'lead', bar 4097, beat 1: the note lies past row 65534"},
        {"then a key below C-0", file(0, 1, {track(manyNotes(16380, 5000, {{30000, on(5)}, {30001, on(4)}}))}),
         "bar 7501, beat 1: key 5 is below C-0"},
        {"in a second track, under a later time signature",
         file(1, 1,
              {track({{0, name("a")}, {0, on(60)}, {1, off(60)}}), track(manyNotes(16383, 5000)),
               track({{0, {0xFF, 0x58, 0x04, 3, 2, 24, 8}}})}),
         "track 2 'lead', bar 5462, beat 2: the note lies past row 65534"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto all = readMidiFile(c.bytes, error);
        // The same bytes are read again with the row limit in force; the read above keeps the
        // notes past the end.
        const auto kept = readMidiFile(c.bytes, error, {4});
        ASSERT_TRUE(all && kept) << error;
        std::size_t keptNotes = 0;
        for (const MidiTrack& t : kept->tracks) keptNotes += t.notes.size();
        // In the first case just four of the 5000 notes, ticks 16380 to 16383, lie within the
        // song, which leaves some room for those kept for the verdict.
        EXPECT_LT(keptNotes, 20u);
        const MidiImport fromAll = importMidi(*all, {});
        // Two empty errors would be equal as well; the message check after this rules that out.
        EXPECT_EQ(importMidi(*kept, {}).error, fromAll.error);
        EXPECT_NE(fromAll.error.find(c.message), std::string::npos) << fromAll.error;
    }
}

}  // namespace
}  // namespace vexa::live
