/*
 * Builds song blobs in memory with SongBuilder, hands them to readSong and checks either the
 * parsed Song or the error it reports. The accepted songs pin down header values, record sizes and
 * the amount of sampler data skipped, with endOffset showing where reading stopped. The rejected
 * ones come from cutting a valid blob short, changing a byte of it, or building it with values out
 * of bounds. smallSong() feeds the tests that work by byte offset, so its layout and their offsets
 * must change together.
 */
#include <gtest/gtest.h>

#include "song_fixture.h"
#include "synth/device_types.h"
#include "synth/song.h"
#include "synth/song_builder.h"

namespace vexa::synth {
namespace {

using testing::device;

// Slot 0 exists without being added, so the two devices land in slots 1 and 2 and the song counts
// three. The type 20 row holds 29 fixed bytes plus one note byte for each of its 2 voice columns.
std::vector<std::uint8_t> smallSong() {
    SongBuilder b;
    b.tempo(103, 4).length(960).control({{0xFF, 4, 103}});
    DeviceRecipe synth = device(20, {std::vector<std::uint8_t>(29 + 2, 0xFF)}, 2, 1, 960);
    const int s = b.add(synth);
    const int r = b.add(device(22, {{10, 20, 30, 40, 50}}));
    b.connect(s, r, 200).connect(r, 0, 255);
    return b.build();
}

TEST(SongReader, ReadsSongLevelValuesAndBlocks) {
    const auto blob = smallSong();
    SongReadResult result = readSong(blob);
    ASSERT_TRUE(result) << result.error.describe();
    const Song& song = *result.song;
    EXPECT_EQ(song.tempo, 103);
    EXPECT_EQ(song.rowsPerBeat, 4);
    EXPECT_EQ(song.songLength, 960u);
    ASSERT_EQ(song.deviceCount, 3);
    EXPECT_EQ(song.deviceTypes, (std::vector<std::uint8_t>{0, 20, 22}));
    EXPECT_EQ(song.processingOrder, (std::vector<std::uint8_t>{1, 2, 0}));
    ASSERT_EQ(song.connections.size(), 2u);
    EXPECT_EQ(song.connections[0].amount, 200);
    EXPECT_EQ(song.control.rows(), 1u);
    EXPECT_EQ(song.control.tempo[0], 103);
    EXPECT_EQ(song.blocks[1].rangeStart, 1);
    EXPECT_EQ(song.blocks[1].rangeEnd, 960);
    EXPECT_EQ(song.blocks[1].recordSize, 31);
    EXPECT_EQ(song.blocks[2].recordSize, 5);
    // Column-major storage: column 0 of the reverb is its first byte.
    EXPECT_EQ(song.rows(song.blocks[2])[0], 10);
    // Reading must end on the last byte; a wrong record size for either device would leave the end
    // short of it or past it.
    EXPECT_EQ(song.endOffset, blob.size());
}

TEST(SongReader, RecordSizesFollowTheTypeTable) {
    struct Case {
        int type;
        int d;
        int size;
    };
    // Where the size depends on D it is worked out per column: type 20 takes 29 + D, so 39 for 10,
    // and type 18 takes 5 * D, so 20 for 4. Type 2 stays at 2 bytes although D is 9.
    const Case cases[] = {{1, 7, 17},   {2, 9, 2},   {3, 4, 11}, {4, 3, 3},   {5, 0, 10},  {6, 0, 3},   {7, 3, 20},
                          {8, 5, 3},    {9, 1, 9},   {15, 0, 3}, {16, 0, 5},  {17, 2, 15}, {18, 4, 20}, {19, 0, 8},
                          {20, 10, 39}, {21, 1, 17}, {22, 0, 5}, {23, 2, 19}, {24, 0, 8},  {25, 0, 3}};
    for (const Case& c : cases) EXPECT_EQ(recordSize(c.type, c.d), c.size) << "type " << c.type;
    for (int type : {0, 10, 11, 12, 13, 14, 26, 255}) EXPECT_FALSE(createsDevice(type)) << type;
}

TEST(SongReader, ExtraDataOfSamplersIsSkipped) {
    SongBuilder b;
    // Type 18 with no samples still has its count byte; rows are 5 bytes per column.
    DeviceRecipe kit = device(18, {{0, 0, 0, 0xFF, 0xFF}}, 1);
    kit.extra = {0};
    b.add(kit);
    // Type 21 with 3 raw samples: 26 + 2n bytes of extra data.
    DeviceRecipe grains = device(21, {std::vector<std::uint8_t>(17, 0)}, 1);
    grains.extra.assign(20, 0);
    // With the 20 zeros, the first six bytes here complete the fixed 26, and the 3 among them is
    // the sample count. The last six are the samples, two bytes each.
    grains.extra.insert(grains.extra.end(), {1, 0, 3, 0, 0, 0, 1, 0, 2, 0, 3, 0});
    b.add(grains);
    DeviceRecipe bank = device(23, {std::vector<std::uint8_t>(18, 0)}, 1);
    bank.extra.assign(14, 0);
    b.add(bank);
    // A plain device after the three samplers: if any extra data were skipped by the wrong amount,
    // this block would be read from the wrong place and endOffset would miss the blob's end.
    b.add(device(22, {{0, 0, 0, 0, 0}}));
    const auto blob = b.build();
    SongReadResult result = readSong(blob);
    ASSERT_TRUE(result) << result.error.describe();
    const Song& song = *result.song;
    EXPECT_EQ(song.blocks[1].extraSize, 1u);
    EXPECT_EQ(song.blocks[2].extraSize, 26u + 6u);
    ASSERT_EQ(song.blocks[2].samples.size(), 1u);
    EXPECT_FALSE(song.blocks[2].samples[0].compressed);
    EXPECT_EQ(song.blocks[2].samples[0].decodedSamples, 3u);
    EXPECT_EQ(song.blocks[3].extraSize, 14u);
    EXPECT_EQ(song.endOffset, blob.size());
}

TEST(SongReader, EveryTruncationIsRejectedWithItsOffset) {
    const auto blob = smallSong();
    // Runs from the empty blob up to one that lacks only its final byte, so every field gets cut
    // somewhere. The reported offset may equal the cut size but not exceed it.
    for (std::size_t size = 0; size < blob.size(); ++size) {
        std::vector<std::uint8_t> cut(blob.begin(), blob.begin() + size);
        SongReadResult result = readSong(cut);
        ASSERT_FALSE(result) << "accepted a song cut to " << size << " bytes";
        EXPECT_LE(result.error.offset, size);
        EXPECT_FALSE(result.error.field.empty());
    }
}

struct MalformedCase {
    const char* name;
    std::size_t offset;  // byte to change
    std::uint8_t value;
    const char* field;  // expected part of the error's field
};

TEST(SongReader, MalformedHeadersNameTheField) {
    // Layout of smallSong(): signature 0..3, tempo 4, rpb 5, length 6..9, N 10, types 11..13,
    // order 14..16, connection count 17, connections 18..23, control track 24...
    const MalformedCase cases[] = {
        {"no slots", 10, 0, "device count"},
        {"slot 0 not the control track", 11, 5, "device type of slot 0"},
        {"type 12 in a used slot", 12, 12, "device type of slot 1"},
        {"type 26 in a used slot", 13, 26, "device type of slot 2"},
        {"type 0 in a used slot", 13, 0, "device type of slot 2"},
        {"processing order out of range", 15, 3, "processing order entry 1"},
        {"connection source out of range", 18, 7, "connection 0 source"},
        {"connection destination out of range", 22, 9, "connection 1 destination"},
    };
    // Each case starts from a fresh blob, so one byte is wrong at a time and the error must point
    // at exactly that byte. Connections take three bytes, which puts the second one's destination
    // at 18 + 3 + 1 = 22.
    for (const MalformedCase& c : cases) {
        auto blob = smallSong();
        blob[c.offset] = c.value;
        SongReadResult result = readSong(blob);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error.offset, c.offset) << c.name << ": " << result.error.describe();
        EXPECT_NE(result.error.field.find(c.field), std::string::npos) << c.name << ": " << result.error.describe();
    }
}

TEST(SongReader, TheUnusedLastProcessingEntryIsNotChecked) {
    auto blob = smallSong();
    // Offset 16 is the third and last order entry. 200 is far beyond the three slots and still
    // accepted, whereas a 3 in entry 1 is refused by the malformed cases above.
    blob[16] = 200;
    EXPECT_TRUE(readSong(blob));
}

TEST(SongReader, TooManyVoiceColumnsAreRejected) {
    SongBuilder b;
    // The row is given its full 29 + 11 bytes, so the column count itself is the only thing wrong.
    b.add(device(20, {std::vector<std::uint8_t>(29 + 11, 0)}, 11));
    SongReadResult result = readSong(b.build());
    ASSERT_FALSE(result);
    EXPECT_NE(result.error.field.find("voice columns"), std::string::npos);
    // Types that ignore D accept any value.
    SongBuilder ok;
    ok.add(device(2, {{0, 0}}, 200));
    EXPECT_TRUE(readSong(ok.build()));
}

TEST(SongReader, BadSampleExtraDataIsRejected) {
    auto kitWith = [](std::vector<std::uint8_t> extra) {
        SongBuilder b;
        DeviceRecipe kit = device(18, {{0, 0, 0, 0xFF, 0xFF}}, 1);
        kit.extra = std::move(extra);
        b.add(kit);
        return readSong(b.build());
    };
    std::vector<std::uint8_t> entry = {3, 4, 0, 0, 0, 0, 1, 0, 0};  // slot 3, L = 4, decoded 256
    // After the 9 bytes of slot and two little-endian lengths come 20 more fixed bytes and then
    // the L = 4 bytes of compressed data.
    entry.resize(9 + 20 + 4, 0);
    std::vector<std::uint8_t> good = {1};
    good.insert(good.end(), entry.begin(), entry.end());
    EXPECT_TRUE(kitWith(good));

    std::vector<std::uint8_t> tooMany = {11};
    EXPECT_NE(kitWith(tooMany).error.field.find("sample count"), std::string::npos);

    // The count byte in front shifts the entry by one: in these blobs index 1 is the slot, 2 to 5
    // hold L and 6 to 9 the decoded length, whose top byte is index 9.
    std::vector<std::uint8_t> badSlot = good;
    badSlot[1] = 10;
    EXPECT_NE(kitWith(badSlot).error.field.find("kit slot"), std::string::npos);

    std::vector<std::uint8_t> pastEnd = good;
    pastEnd[2] = 0xFF;  // L = 255 runs past the blob
    const SongReadResult r = kitWith(pastEnd);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error.field.find("compressed data"), std::string::npos) << r.error.describe();

    std::vector<std::uint8_t> huge = good;
    huge[9] = 0x7F;  // decoded length 0x7F000100
    EXPECT_NE(kitWith(huge).error.field.find("decoded length"), std::string::npos);
}

// A few bytes can announce gigabytes: the stored decoded lengths of all samples together, and
// the blob itself, have budgets checked before anything is allocated for them.
TEST(SongReader, SampleMemoryAndSizeBudgets) {
    // Kits whose every entry announces the largest decoded length, in `slots` slots.
    auto kits = [](int slots, int perKit) {
        SongBuilder b;
        for (int slot = 0; slot < slots; ++slot) {
            DeviceRecipe kit = device(18, {{0, 0, 0, 0xFF, 0xFF}}, 1);
            kit.extra.push_back(static_cast<std::uint8_t>(perKit));
            for (int k = 0; k < perKit; ++k) {
                const std::uint8_t entry[9] = {static_cast<std::uint8_t>(k), 0, 0, 0, 0, 0, 0, 0, 1};  // L 0, 2^24
                kit.extra.insert(kit.extra.end(), entry, entry + 9);
                // The 20 fixed bytes that follow the lengths; with L = 0 no compressed data comes
                // after them.
                kit.extra.resize(kit.extra.size() + 20, 0);
            }
            b.add(kit);
        }
        return readSong(b.build());
    };
    static_assert(platform::kMaxSongDecodedSamples == 4ull * platform::kMaxDecodedSamples);
    // The budget covers the whole song: four entries of 2^24 fill it whether they sit in four kits
    // or in one, and a fifth exceeds it.
    EXPECT_TRUE(kits(4, 1)) << "exactly at the budget";
    EXPECT_TRUE(kits(1, 4));
    for (const SongReadResult& r : {kits(5, 1), kits(10, 1), kits(10, 10)}) {
        ASSERT_FALSE(r);
        EXPECT_NE(r.error.describe().find("decoded length): the song's samples decode to more than 67108864 samples "
                                          "(128 MiB), the limit for one song"),
                  std::string::npos)
            << r.error.describe();
    }

    std::vector<std::uint8_t> big = SongBuilder().build();
    // One byte over the limit, behind an otherwise valid song. The error is expected at offset 0,
    // for the size and not for a field.
    big.resize(kMaxSongBytes + 1);
    const SongReadResult r = readSong(big);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error.describe(),
              "offset 0 (song size): 67108865 bytes, more than 67108864 (64 MiB), the limit for a song");
}

}  // namespace
}  // namespace vexa::synth
