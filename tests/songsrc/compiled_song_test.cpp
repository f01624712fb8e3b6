// The compiled-in song: built from data/vexa.song, committed as data/vexa.bin, and holding
// the slots, routing and length the presentation is timed to.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "data/compiled_song.h"
#include "synth/source/song_source.h"

namespace vexa::synth::source {
namespace {

// Binary mode keeps the bytes as stored, which matters for the blob. If the file can't be opened,
// the check records a failure without stopping, and the caller gets an empty string to compare.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compiles the source afresh and holds both the committed blob and the embedded copy against that
// result, so an edit to the source without a rebuild shows up here. The first check is an ASSERT
// because r.blob means nothing after a failed compile.
TEST(CompiledSong, SourceCommittedBlobAndEmbeddedDataAgree) {
    const CompileResult r = compileSource(readText(VEXA_SOURCE_DIR "/data/vexa.song"));
    ASSERT_TRUE(r) << r.error->line << ":" << r.error->column << ": " << r.error->message;
    const std::string committed = readText(VEXA_SOURCE_DIR "/data/vexa.bin");
    EXPECT_EQ(std::vector<std::uint8_t>(committed.begin(), committed.end()), r.blob)
        << "data/vexa.bin is stale: vexa-song compile data/vexa.song -o data/vexa.bin";
    const auto embedded = data::compiledSong();
    EXPECT_EQ(std::vector<std::uint8_t>(embedded.begin(), embedded.end()), r.blob);
    EXPECT_EQ(data::compiledSongStoredLength(), embedded.size());
}

TEST(CompiledSong, HoldsTheDescribedSlotsAndRouting) {
    const auto blob = data::compiledSong();
    const SongReadResult read = readSong(blob);
    ASSERT_TRUE(read) << read.error.describe();
    const Song& s = *read.song;
    EXPECT_EQ(s.tempo, 103);
    EXPECT_EQ(s.rowsPerBeat, 4);
    EXPECT_EQ(s.songLength, 960u);
    ASSERT_EQ(s.deviceCount, 14);
    std::map<int, int> types;
    // Slot 0 is the master and is left out of the tally. The expected counts add up to 13, which
    // is the 14 slots less that one.
    for (int slot = 1; slot < s.deviceCount; ++slot) ++types[s.deviceTypes[slot]];
    EXPECT_EQ(types, (std::map<int, int>{{4, 1}, {5, 2}, {6, 1}, {16, 1}, {20, 5}, {22, 2}, {24, 1}}));
    EXPECT_EQ(s.connections.size(), 13u);
    EXPECT_EQ(s.processingOrder.back(), 0);
    ASSERT_EQ(s.control.rows(), 1u);
    EXPECT_EQ(s.control.masterVolume[0], 0xFF);
    EXPECT_EQ(s.control.rowsPerBeat[0], 4);
    EXPECT_EQ(s.control.tempo[0], 103);
    for (int slot = 1; slot < s.deviceCount; ++slot) {
        const DeviceBlock& b = s.blocks[slot];
        if (b.type == 24) {
            // Rows are stored column by column, so the byte for row r and column c sits at r + c *
            // rowCount. Here that picks column 7 of row 0.
            EXPECT_EQ(s.rows(b)[7 * b.rowCount], 5) << "chorus taps";
        } else if (b.type == 4) {
            EXPECT_EQ(s.rows(b)[0], 2) << "the filter is a high-pass";
        } else if (b.type == 20) {
            EXPECT_EQ(b.rowCount, 960);
        }
    }
    EXPECT_EQ(blob.size(), 148064u);
}

TEST(CompiledSong, DecompilesToSourceThatCompilesBack) {
    const auto blob = data::compiledSong();
    const SongReadResult read = readSong(blob);
    ASSERT_TRUE(read);
    const CompileResult r = compileSource(decompileSong(*read.song));
    ASSERT_TRUE(r) << r.error->message;
    EXPECT_EQ(r.blob, std::vector<std::uint8_t>(blob.begin(), blob.end()));
}

}  // namespace
}  // namespace vexa::synth::source
