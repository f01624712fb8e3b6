// Every valid blob decompiles to source that compiles back to the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "synth/audio_format.h"
#include "synth/device_types.h"
#include "synth/random_song.h"
#include "synth/song_builder.h"
#include "synth/source/song_source.h"

namespace vexa::synth::source {
namespace {

// Makes one blob per seed. Every draw moves the same generator on, so adding or reordering a draw
// changes the rest of the blob for that seed. Deriving from RandomDraws lets randomSampleExtra
// take its bytes from the same stream.
class BlobMaker : public RandomDraws {
public:
    explicit BlobMaker(unsigned seed) : rng_(seed) {}

    std::vector<std::uint8_t> make() {
        SongBuilder b;
        b.tempo(byte(), byte()).length(static_cast<std::uint32_t>(rng_()));
        std::vector<ControlRow> control(pick(0, 3));
        for (ControlRow& r : control) r = {byte(), byte(), byte()};
        b.control(control);
        const int devices = pick(0, 6);
        for (int k = 0; k < devices; ++k) b.add(device());
        // Slot 0 is the master, so there is one slot more than devices. Both ends of a connection
        // are drawn freely, so self connections, cycles and duplicates occur and must survive the
        // round trip.
        const int n = devices + 1;
        const int connections = pick(0, 8);
        for (int k = 0; k < connections; ++k) b.connect(pick(0, n - 1), pick(0, n - 1), byte());
        if (chance(2)) {
            std::vector<std::uint8_t> order;
            // One entry for each device, which may repeat or name slot 0, then a final byte of any
            // value. With no devices only that final byte is left.
            for (int k = 0; k + 1 < n; ++k) order.push_back(static_cast<std::uint8_t>(pick(0, n - 1)));
            order.push_back(byte());
            b.order(order);
        }
        std::vector<std::uint8_t> blob = b.build();
        // The first four bytes may hold anything and up to 40 bytes may trail the song. The reader
        // has to accept both, and the source has to carry them for the bytes to match.
        if (chance(3))
            for (int k = 0; k < 4; ++k) blob[k] = byte();
        if (chance(3))
            for (int k = pick(1, 40); k > 0; --k) blob.push_back(byte());
        return blob;
    }

    int pick(int lo, int hi) override { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    std::uint8_t byte() override {
        // Favour the bytes with a meaning of their own (keep, nothing, release).
        const int r = pick(0, 9);
        if (r == 0) return 0xFF;
        if (r == 1) return 0;
        return static_cast<std::uint8_t>(pick(0, 255));
    }

private:
    DeviceRecipe device() {
        const auto types = deviceTypes();
        DeviceRecipe d;
        d.type = static_cast<std::uint8_t>(types[pick(0, static_cast<int>(types.size()) - 1)].number);
        // Types without voice columns sometimes get a stray count here, which the round trip must
        // keep although it does not shape their rows.
        d.voiceColumns = static_cast<std::uint8_t>(usesVoiceColumns(d.type) ? pick(0, kMaxNoteColumns)
                                                                            : (chance(3) ? byte() : 0));
        // The two ends are drawn independently, so the start may lie after the end.
        if (chance(2)) {
            d.rangeStart = static_cast<std::uint16_t>(pick(0, 65535));
            d.rangeEnd = static_cast<std::uint16_t>(pick(0, 65535));
        }
        // Blocks of no row or one row are drawn on purpose as edge cases. The ramps below need
        // more than three rows.
        const int rows = chance(4) ? pick(0, 1) : pick(2, 150);
        const int width = recordSize(d.type, d.voiceColumns);
        for (int r = 0; r < rows; ++r) {
            std::vector<std::uint8_t> row;
            // Mostly empty rows, as in real songs, so patterns repeat.
            if (chance(3))
                bytes(row, width);
            else
                row.assign(width, chance(2) ? 0xFF : 0);
            d.rows.push_back(row);
        }
        // Ramps and constant runs in parameter columns, as composers write them, some of them
        // overlapping or broken by a stray value.
        const int parameters = d.type == 18 ? 0 : parameterColumns(d.type);
        // The guard also protects the draws inside: pick(0, parameters - 1) would get an empty
        // range for a type without parameters, and a distribution whose low end is above its high
        // end is undefined.
        for (int k = rows > 3 && parameters > 0 ? pick(0, 3) : 0; k > 0; --k) {
            const int column = pick(0, parameters - 1);
            // A ramp covers at least three rows: first is at most rows - 3, so first + 2 is still
            // a valid row.
            const int first = pick(0, rows - 3), last = pick(first + 2, rows - 1);
            const int from = pick(0, 254), to = chance(4) ? from : pick(0, 254);
            // Steps are rounded to the nearest value, halves away from zero: 0 to 10 over five
            // rows gives 0, 3, 5, 8, 10. Both ends are at most 254, so a ramp never produces 0xFF.
            for (int r = first; r <= last; ++r)
                d.rows[r][column] = static_cast<std::uint8_t>(
                    std::lround(from + (to - from) * ((r - first) / static_cast<double>(last - first))));
            if (chance(3)) d.rows[pick(first, last)][column] = byte();
        }
        d.extra = randomSampleExtra(d.type, *this);
        return d;
    }

    std::mt19937 rng_;
};

TEST(SongSourceRoundTrip, GeneratedBlobsCompileBackByteForByte) {
    int withRamps = 0;
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        const std::vector<std::uint8_t> blob = BlobMaker(seed).make();
        const SongReadResult read = readSong(blob);
        ASSERT_TRUE(read) << "seed " << seed << ": " << read.error.describe();
        const std::string text = decompileSong(*read.song);
        ASSERT_TRUE(looksLikeSource({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
        const CompileResult compiled = compileSource(text);
        ASSERT_TRUE(compiled) << "seed " << seed << ": " << compiled.error->line << ":" << compiled.error->column
                              << ": " << compiled.error->message << "\n"
                              << text;
        ASSERT_EQ(compiled.blob, blob) << "seed " << seed << "\n" << text;
        // Counts each song at most once, if its source has an at line inside a block. Without this
        // check the test could keep passing while the overlays went unused.
        withRamps += text.find("\n  at ") != std::string::npos;
    }
    EXPECT_GT(withRamps, 100) << "the generator should exercise the decompiler's ramps";
}

TEST(SongSourceRoundTrip, SmallestSongs) {
    // One slot and nothing else; one slot with an unused order entry and trailing bytes.
    std::vector<std::vector<std::uint8_t>> blobs = {
        SongBuilder().build(),
        SongBuilder().order({7}).build(),
    };
    // The added byte lies past the end of the song and must come back as well.
    blobs[1].push_back(0x42);
    for (const auto& blob : blobs) {
        const SongReadResult read = readSong(blob);
        ASSERT_TRUE(read);
        const CompileResult compiled = compileSource(decompileSong(*read.song));
        ASSERT_TRUE(compiled) << compiled.error->message;
        EXPECT_EQ(compiled.blob, blob);
    }
}

// Rows as dense as they get, every byte of every row set to a value of its own: the source
// takes runs of hex, within the source limit's ratio to the blob, and compiles back.
TEST(SongSourceRoundTrip, DenseRowsStayWithinTheSourceLimit) {
    std::mt19937 rng(7);
    SongBuilder b;
    // Two types take the full 65535 rows, and type 22 takes 1000. Types that use voice columns get
    // ten, which makes their rows as wide as this test can.
    for (const int type : {20, 18, 22}) {
        DeviceRecipe d;
        d.type = static_cast<std::uint8_t>(type);
        d.voiceColumns = usesVoiceColumns(type) ? 10 : 0;
        d.rows.assign(type == 22 ? 1000 : 65535, std::vector<std::uint8_t>(recordSize(type, d.voiceColumns)));
        // The remainder is 0 to 254, never 0xFF, so no parameter byte is a keep that the source
        // could leave out.
        for (auto& row : d.rows)
            for (auto& v : row) v = static_cast<std::uint8_t>(rng() % 255);
        if (type == 18) d.extra = {0};
        b.add(d);
    }
    const std::vector<std::uint8_t> blob = b.build();
    const SongReadResult read = readSong(blob);
    ASSERT_TRUE(read) << read.error.describe();
    const std::string text = decompileSong(*read.song);
    // Multiplying before dividing keeps the 2.7 in whole numbers. The 4096 bytes cover text that
    // does not grow with the rows, and the factor 3 in the next check lies above 2.7.
    EXPECT_LT(text.size(), blob.size() * 27 / 10 + 4096) << "bytes of source for " << blob.size() << " of blob";
    EXPECT_LE(3 * kMaxSongBytes, kMaxSourceBytes) << "the source limit has room for such a source of the largest blob";
    // Shows that the source really took the form that starts at column 0 by number, since
    // otherwise the size check would measure something else.
    EXPECT_NE(text.find(": @0="), std::string::npos);
    const CompileResult compiled = compileSource(text);
    ASSERT_TRUE(compiled) << compiled.error->line << ":" << compiled.error->column << ": " << compiled.error->message;
    EXPECT_EQ(compiled.blob, blob);
}

}  // namespace
}  // namespace vexa::synth::source
