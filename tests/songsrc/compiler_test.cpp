// What the notation compiles to, and the located errors of malformed sources.
#include <gtest/gtest.h>

#include <span>

#include "synth/device_types.h"
#include "synth/source/parameter_catalog.h"
#include "synth/source/song_source.h"

namespace vexa::synth::source {
namespace {

// The text must both compile and read back. The checks are EXPECT because an ASSERT needs a
// function that returns void, and the message reads r.error only when compiling failed. If the
// blob cannot be read, the caller gets an empty Song, so tests that index blocks should first
// assert a count.
Song compiled(const std::string& text) {
    const CompileResult r = compileSource(text);
    EXPECT_TRUE(r) << r.error->line << ":" << r.error->column << ": " << r.error->message;
    const SongReadResult read = readSong(r.blob);
    EXPECT_TRUE(read);
    return read ? *read.song : Song{};
}

// Rows are stored column by column, so a byte lies at row + column * rowCount. In a block of 26
// rows, row 2 of column 12 is byte 2 + 12 * 26 = 314. Neither index is checked.
std::uint8_t rowByte(const Song& s, int slot, int row, int column) {
    const DeviceBlock& b = s.blocks[slot];
    return s.rows(b)[row + column * b.rowCount];
}

// The play list places a on rows 0-7, two rest rows on 8-9, and a+2 twice on rows 10-17 and 18-25,
// which gives 26 rows. The lead has its two note columns at 29 and 30, after the parameters.
TEST(SongSourceCompiler, PatternsRampsRepeatsAndTransposition) {
    const Song s = compiled(R"(song
tempo 103
rowsPerBeat 4
device lead unison   # the lead
  voices 2
  set unison=3 cutoff=10
  pattern a 8
    0: C-4 F#3
    2-5: cutoff=100..130
    0-7/4: ... ===
  end
  play a rest*2 a+2*2
end
device room reverb
  set dry=254 wet=40
end
route lead -> room 200
room -> master              # the keyword is optional
)");
    ASSERT_EQ(s.deviceCount, 3);
    EXPECT_EQ(s.tempo, 103);
    EXPECT_EQ(s.songLength, 26u);  // the longest device
    const DeviceBlock& lead = s.blocks[1];
    EXPECT_EQ(lead.rowCount, 26);
    EXPECT_EQ(lead.voiceColumns, 2);
    EXPECT_EQ(rowByte(s, 1, 0, 0), 3);      // set on row 0
    // 0xFF depends on its column: in a parameter column it keeps the value, in a note column it is
    // the release. An empty note is 0, as on the rest row below.
    EXPECT_EQ(rowByte(s, 1, 1, 0), 0xFF);   // keep
    // A note byte holds the octave in its high four bits and the semitone, counted from 1, in its
    // low four. C-4 is 0x41, and two semitones up makes D-4, 0x43.
    EXPECT_EQ(rowByte(s, 1, 0, 29), 0x41);  // C-4
    EXPECT_EQ(rowByte(s, 1, 0, 30), 0xFF);  // the release at row 0 replaced F#3 (later item wins)
    EXPECT_EQ(rowByte(s, 1, 0, 12), 10);    // the pattern does not touch set's cutoff
    // Four rows make three steps, so each step is (130 - 100) / 3 = 10 and both ends are reached
    // exactly.
    const int ramp[] = {100, 110, 120, 130};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(rowByte(s, 1, 2 + k, 12), ramp[k]);
    EXPECT_EQ(rowByte(s, 1, 4, 30), 0xFF);
    EXPECT_EQ(rowByte(s, 1, 8, 29), 0);      // rest
    EXPECT_EQ(rowByte(s, 1, 10, 29), 0x43);  // D-4
    EXPECT_EQ(rowByte(s, 1, 18, 29), 0x43);  // the repeat
    ASSERT_EQ(s.connections.size(), 2u);
    // Slot 0 is the master and devices take slots in the order they are declared: lead is 1, room
    // is 2. The processing order below runs sources before their destinations.
    EXPECT_EQ(s.connections[0].amount, 200);
    EXPECT_EQ(s.connections[1].destination, 0);
    EXPECT_EQ(s.processingOrder[0], 1);
    EXPECT_EQ(s.processingOrder[1], 2);
    EXPECT_EQ(s.processingOrder[2], 0);
}

// The play list fills rows 0-7. The two overlays follow each other from row 3, on rows 3-5 and
// 6-8, so the block grows to 9 rows instead of cutting off the last ramp.
TEST(SongSourceCompiler, AtLinesOverlayThePlayList) {
    const Song s = compiled(R"(song
device lead unison
  pattern n 4
    0: C-4
  end
  pattern open 3
    0-2: cutoff=10..30
  end
  play n*2
  at 3 open open
end
)");
    EXPECT_EQ(s.blocks[1].rowCount, 9);  // the second ramp ends at row 8, past the play list
    const auto rows = s.rows(s.blocks[1]);
    const int c = s.blocks[1].rowCount;
    // Row 4 is the first row of the second n. The overlay writes cutoff there but has no note, so
    // C-4 must survive.
    EXPECT_EQ(rows[4 + 29 * c], 0x41);  // the play list's note stays under the overlay
    const int cutoff[] = {0xFF, 0xFF, 0xFF, 10, 20, 30, 10, 20, 30};
    for (int r = 0; r < 9; ++r) EXPECT_EQ(rows[r + 12 * c], cutoff[r]) << "row " << r;
}

TEST(SongSourceCompiler, OrderFollowsTheRoutingUnlessGiven) {
    // The routes run against the order of declaration: a, b and c are slots 1, 2 and 3, but the
    // signal goes c, b, a, master. An order that merely counted slots would fail here.
    const std::string devices =
        "song\ndevice a echo\nend\ndevice b reverb\nend\ndevice c unison\nend\n"
        "route c -> b\nroute b -> a\nroute a -> master\n";
    const Song derived = compiled(devices);
    EXPECT_EQ(std::vector<std::uint8_t>(derived.processingOrder.begin(), derived.processingOrder.end()),
              (std::vector<std::uint8_t>{3, 2, 1, 0}));
    // An order entry may be a device name, a slot number or master. The value after last becomes
    // the final byte as it stands, even though 9 is no slot of this song.
    const Song given = compiled(devices + "order a 3 master last 9\n");
    EXPECT_EQ(std::vector<std::uint8_t>(given.processingOrder.begin(), given.processingOrder.end()),
              (std::vector<std::uint8_t>{1, 3, 0, 9}));
}

// A line whose second token is the arrow is a route, so a device may take a statement's name.
TEST(SongSourceCompiler, DevicesNamedLikeStatementsRouteWithoutTheKeyword) {
    // The same first word is used both ways: tempo 90 sets the tempo while tempo -> order 7 is a
    // route with amount 7. The last line is an order statement whose two entries are the devices,
    // slots 1 and 2.
    const Song s = compiled(
        "song\ntempo 90\ndevice tempo echo\nend\ndevice order reverb\nend\n"
        "tempo -> order 7\norder -> master\norder tempo order\n");
    EXPECT_EQ(s.tempo, 90);
    ASSERT_EQ(s.connections.size(), 2u);
    EXPECT_EQ(s.connections[0].source, 1);
    EXPECT_EQ(s.connections[0].destination, 2);
    EXPECT_EQ(s.connections[0].amount, 7);
    EXPECT_EQ(s.connections[1].source, 2);
    EXPECT_EQ(s.connections[1].destination, 0);
}

TEST(SongSourceCompiler, ControlTrackAndSampleKitCells) {
    // The kit has no play list, so its set line alone makes one row. That row is two cells of five
    // bytes. A dash gives 0xFF, and the fields left out after D-4 become 0, 0, 0xFF and 0xFF.
    const Song s = compiled(R"(song
control
  pattern fade 3
    0-2: volume=254..200
    1: tempo=90 rowsPerBeat=8
  end
  play fade
end
device kit sampleKit
  voices 2
  set C-5/3/100/9/- D-4
extra 00
end
)");
    // The volume falls by (254 - 200) / 2 = 27 a row. Control rows that a line does not name hold
    // 0xFF, as the tempo does on rows 0 and 2.
    EXPECT_EQ(s.control.masterVolume, (std::vector<std::uint8_t>{254, 227, 200}));
    EXPECT_EQ(s.control.tempo, (std::vector<std::uint8_t>{0xFF, 90, 0xFF}));
    const auto rows = s.rows(s.blocks[1]);
    EXPECT_EQ(std::vector<std::uint8_t>(rows.begin(), rows.end()),
              (std::vector<std::uint8_t>{0x51, 3, 100, 9, 0xFF, 0x43, 0, 0, 0xFF, 0xFF}));
}

struct ErrorCase {
    const char* what;
    std::string body;  // after the line "song"
    int line, column;
    const char* message;
};

TEST(SongSourceCompiler, ErrorsNameLineAndColumn) {
    // The column points at the faulty part, not at the statement: in "  set cutoff=255" the value
    // starts at column 14. A note that only leaves the range when transposed is reported at the
    // play item, and an unclosed device at its opening line.
    const ErrorCase cases[] = {
        {"unknown parameter", "device p unison\n  set unisn=3\nend\n", 3, 7, "unknown parameter 'unisn'"},
        {"value above 254", "device p unison\n  set cutoff=255\nend\n", 3, 14, "out of range 0..254"},
        {"not a number", "device p reverb\n  set dry=loud\nend\n", 3, 11, "must be a number"},
        {"note name", "device p unison\n  set H-4\nend\n", 3, 7, "out of range"},
        {"octave", "device p unison\n  set C-12\nend\n", 3, 7, "out of range"},
        {"too many notes", "device p unison\n  set C-4 D-4\nend\n", 3, 11, "note column 2"},
        {"notes on an effect", "device p reverb\n  set C-4\nend\n", 3, 7, "no note columns"},
        {"transposed out", "device p unison\n  pattern a 1\n    0: B-9\n  end\n  play a+1\nend\n", 6, 8,
         "out of range"},
        {"row past pattern", "device p unison\n  pattern a 4\n    4: C-4\n  end\nend\n", 4, 5, "out of range 0..3"},
        {"unknown pattern", "device p unison\n  play b\nend\n", 3, 8, "no pattern 'b'"},
        {"type without device", "device p type12\nend\n", 2, 10, "creates no device"},
        {"unknown type", "device p organ\nend\n", 2, 10, "unknown device type"},
        {"missing end", "device p unison\n  set unison=1\n", 2, 1, "not closed"},
        {"routing cycle", "device a echo\nend\ndevice b echo\nend\nroute a -> b\nroute b -> a\n", 6, 7,
         "routing cycle"},
        {"self cycle", "device a echo\nend\nroute a -> a\n", 4, 7, "routing cycle"},
        {"missing slot", "device a echo\nend\nroute a -> 5\n", 4, 12, "slot 5 does not exist"},
        {"missing name", "device a echo\nend\nroute a -> b\n", 4, 12, "no device named 'b'"},
        {"order length", "device a echo\nend\ndevice b echo\nend\norder a\n", 6, 7, "the song has 2 devices"},
        {"voices above 10", "device a unison\n  voices 11\nend\n", 3, 10, "out of range 0..10"},
        {"bad sample data", "device g granular\n  extra 0011\nend\n", 2, 1, "slot 1"},
        {"unknown statement", "tempo 100\nbpm 100\n", 3, 1, "unknown statement 'bpm'"},
        {"pattern name", "device p unison\n  pattern a-1 4\n  end\nend\n", 3, 11, "a pattern name is"},
        {"ramp without rows", "device p unison\n  set cutoff=1..9\nend\n", 3, 7, "a ramp needs a row range"},
        // 65535 rows of ten 5-byte kit cells are 3.3 MB a device: the 21st passes 64 MiB.
        {"blob budget",
         [] {
             std::string s;
             for (int k = 0; k < 24; ++k)
                 s += "device d" + std::to_string(k) + " sampleKit\n  voices 10\n  rows 65535\nend\n";
             return s;
         }(),
         82, 1, "the song's rows pass 64 MiB, the limit for a song blob"},
        // A row line writes every row it covers, each time its pattern is played: counted
        // before any row is made, whether one line covers many rows or a pattern repeats.
        {"writes of a long line",
         [] {
             // 1025 items on 65535 rows are 67,173,375 writes, while 1024 would still fit. All hit
             // the same column, so the finished rows stay small and only the count of writes can
             // stop this.
             std::string s = "device p unison\n  pattern a 65535\n    0-65534:";
             for (int k = 0; k < 1025; ++k) s += " cutoff=1";
             return s + "\n  end\n  play a\nend\n";
         }(),
         6, 8, "the song's patterns write more than 67108864 row bytes (64 Mi), the limit of the song compiler"},
        {"writes of a repeated pattern",
         [] {
             // The same product turned round: one row with 1025 items, played 65535 times.
             std::string s = "device p unison\n  pattern a 1\n    0:";
             for (int k = 0; k < 1025; ++k) s += " cutoff=1";
             return s + "\n  end\n  play a*65535\nend\n";
         }(),
         6, 8, "(64 Mi), the limit of the song compiler ('a' writes 1025 each time it is played)"},
        {"placements",
         [] {
             std::string s = "device p echo\n  pattern a 1\n  end\n";
             for (int k = 0; k < 129; ++k) s += "  at 0 a*65535\n";
             return s + "end\n";
         }(),
         133, 8, "the song places more than 8388608 patterns, the limit of the song compiler"},
        {"empty order", "device a echo\nend\n\norder\n", 5, 1, "the order lists 0 entries; the song has 1 devices"},
        {"zero byte", std::string("tempo 9\0 # x\n", 13), 2, 8, "a zero byte (\\x00): song source holds none"},
        {"long token", "tempo " + std::string(1000000, '7') + "\n", 2, 7,
         "tempo must be a number, not '7777777777777777777777777777777777777777...' (999960 more bytes)"},
    };
    for (const ErrorCase& c : cases) {
        const CompileResult r = compileSource("song\n" + c.body);
        // This has to stop the test, because the checks below read r.error.
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error->line, c.line) << c.what << ": " << r.error->message;
        EXPECT_EQ(r.error->column, c.column) << c.what << ": " << r.error->message;
        EXPECT_NE(r.error->message.find(c.message), std::string::npos) << c.what << ": " << r.error->message;
        // A message quotes only the start of a long token: 40 of the million digits above, then
        // the number left out.
        EXPECT_LT(r.error->message.size(), 200u) << c.what;
    }
}

TEST(SongSourceCompiler, EveryParameterColumnHasAName) {
    for (int type = 1; type < 256; ++type) {
        if (!createsDevice(type)) continue;
        // Type 18 is expected to have no parameter names, whatever parameterColumns gives for it.
        const int expected = type == 18 ? 0 : parameterColumns(type);
        EXPECT_EQ(static_cast<int>(parameterNames(type).size()), expected) << "type " << type;
        EXPECT_EQ(typeFromKeyword(typeKeyword(type)), type);
    }
    // A device type can also be written by its number, as type and the digits. The two column
    // checks below count from 0.
    EXPECT_EQ(typeFromKeyword("type20"), 20);
    EXPECT_EQ(parameterColumn(20, "filterEnvAmount"), 24);
    EXPECT_EQ(parameterColumn(22, "diffusion"), 4);
}

// A byte order mark, CRLF line ends, comments and blank lines do not hide a source, but a zero
// byte rules it out even after a good first line. The explicit lengths keep the literals from
// ending at that zero.
TEST(SongSourceCompiler, SourceIsToldFromBlobs) {
    auto bytes = [](std::string_view s) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    EXPECT_TRUE(looksLikeSource(bytes("song\n")));
    EXPECT_TRUE(looksLikeSource(bytes("\xEF\xBB\xBFsong\r\ntempo 90\r\n")));
    EXPECT_TRUE(compileSource("\xEF\xBB\xBFsong\r\ntempo 90\r\n"));
    EXPECT_TRUE(looksLikeSource(bytes("# my song\n\n  song # header\ntempo 1\n")));
    EXPECT_TRUE(looksLikeSource(bytes("tempo 100\n")));  // source, if a wrong one
    EXPECT_FALSE(looksLikeSource(bytes(std::string_view("KSB\0g\4", 6))));
    EXPECT_FALSE(looksLikeSource(bytes(std::string_view("song\n\0", 6))));
}

}  // namespace
}  // namespace vexa::synth::source
