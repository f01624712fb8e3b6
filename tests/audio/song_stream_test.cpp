#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "audio/sample_conversion.h"
#include "audio/song_stream.h"
#include "data/compiled_song.h"
#include "synth/offline_render.h"
#include "synth/song_timing.h"

namespace vexa::audio {
namespace {

synth::Song compiledSong() {
    const auto bytes = data::compiledSong();
    return std::move(*synth::readSong({bytes.data(), bytes.size()}).song);
}

// The same song with the first connection at another amount: a song that sounds different.
synth::Song editedSong() {
    synth::Song song = compiledSong();
    std::vector<std::uint8_t> bytes = song.bytes;
    const std::size_t firstAmount = 12 + 2 * static_cast<std::size_t>(song.deviceCount) + 2;
    bytes[firstAmount] = static_cast<std::uint8_t>(bytes[firstAmount] / 2);
    return std::move(*synth::readSong(bytes).song);
}

// What the offline render (blocks of 44100 at most) gives for frames [from, from + count).
std::vector<std::int16_t> offline(synth::Song song, std::int64_t from, std::int64_t count) {
    synth::SongRenderer renderer(std::move(song));
    std::vector<std::int16_t> out;
    synth::OfflineRender(renderer).renderBlocks(from + count, [&](const float* block, int n, std::uint8_t volume) {
        std::vector<std::int16_t> pcm(2 * static_cast<std::size_t>(n));
        convertToPcm16(block, pcm.data(), 2 * n, volume);
        out.insert(out.end(), pcm.begin(), pcm.end());
    });
    return {out.begin() + 2 * from, out.end()};
}

// Reads `count` frames in pieces of uneven sizes, as a sound buffer takes them.
std::vector<std::int16_t> readUnevenly(SongStream& stream, std::int64_t count) {
    std::vector<std::int16_t> out(2 * static_cast<std::size_t>(count));
    const int pieces[] = {1000, 777, 3, 4410, 12001, 1};
    std::int64_t done = 0;
    for (int k = 0; done < count; ++k) {
        const int n = static_cast<int>(std::min<std::int64_t>(pieces[k % 6], count - done));
        stream.read(out.data() + 2 * done, n);
        done += n;
    }
    return out;
}

std::unique_ptr<synth::SongRenderer> rendererAt(synth::Song song, std::uint32_t row) {
    auto renderer = std::make_unique<synth::SongRenderer>(std::move(song));
    renderer->allocateBuffers();
    renderForwardTo(*renderer, row);
    return renderer;
}

// A render ahead that is asked to stop stops before its next block; one left alone reaches the
// row (vexa-song play stops on Ctrl+C this way while it renders a new song on).
TEST(SongStream, ARenderAheadStopsWhenCancelled) {
    for (const bool cancelled : {false, true}) {
        synth::SongRenderer renderer(compiledSong());
        renderer.allocateBuffers();
        ASSERT_TRUE(renderForwardTo(renderer, 2));
        const std::atomic<bool> cancel{cancelled};
        EXPECT_EQ(renderForwardTo(renderer, 40, &cancel), !cancelled);
        EXPECT_EQ(renderer.rowCounter(), cancelled ? 2 : 40);
    }
}

// Eight seconds: past 4.66 s, where a stream cut by the buffer's room would part from the
// offline render.
constexpr std::int64_t kSeconds8 = 8 * 44100;

TEST(SongStream, SoundsAsTheOfflineRenderWhateverPiecesTheBufferTakes) {
    SongStream stream;
    stream.start(rendererAt(compiledSong(), 0));
    EXPECT_EQ(readUnevenly(stream, kSeconds8), offline(compiledSong(), 0, kSeconds8));
    EXPECT_EQ(stream.framesStreamed(), kSeconds8);
}

TEST(SongStream, StartedInsideARowSoundsAsTheOfflineRenderFromThere) {
    const synth::Song song = compiledSong();
    const std::uint32_t row = 37;
    const std::int64_t skip = 1234;
    SongStream stream;
    stream.start(rendererAt(song, row), skip);
    const std::int64_t from = synth::framesForRows(song, row) + skip;
    EXPECT_EQ(readUnevenly(stream, kSeconds8), offline(song, from, kSeconds8));
    // The row that started before the first streamed frame is known, the next one too.
    EXPECT_EQ(stream.rowAtStreamFrame(0), static_cast<int>(row));
    EXPECT_EQ(stream.rowAtStreamFrame(6422 - skip), static_cast<int>(row) + 1);  // rows of 6422 frames
}

TEST(SongStream, ChangesOverToAnOfferedSongAtTheRowWhereBothStand) {
    SongStream stream;
    stream.start(rendererAt(compiledSong(), 0));
    readUnevenly(stream, 3 * 44100);
    const int row = stream.renderRow();  // the next row start the stream reaches
    ASSERT_TRUE(stream.offer(rendererAt(editedSong(), static_cast<std::uint32_t>(row))));
    EXPECT_FALSE(stream.offer(rendererAt(editedSong(), static_cast<std::uint32_t>(row))));  // one at a time

    const std::int64_t changeFrame = synth::framesForRows(compiledSong(), static_cast<std::uint32_t>(row));
    const std::int64_t streamed = stream.framesStreamed();
    const auto after = readUnevenly(stream, changeFrame - streamed + kSeconds8);
    EXPECT_EQ(stream.offerState(), SongStream::OfferState::taken);
    EXPECT_EQ(stream.changes(), 1);
    EXPECT_NE(stream.takeBack(), nullptr);  // the old renderer comes back to be freed off the audio thread
    EXPECT_EQ(stream.offerState(), SongStream::OfferState::none);

    const auto before = offline(compiledSong(), streamed, changeFrame - streamed);
    const auto edited = offline(editedSong(), changeFrame, kSeconds8);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_TRUE(std::equal(edited.begin(), edited.end(), after.begin() + static_cast<std::ptrdiff_t>(before.size())));
    EXPECT_NE(edited, offline(compiledSong(), changeFrame, kSeconds8));
}

TEST(SongStream, RefusesARendererThatStandsBehindIt) {
    SongStream stream;
    stream.start(rendererAt(compiledSong(), 10));
    readUnevenly(stream, 44100);
    ASSERT_TRUE(stream.offer(rendererAt(editedSong(), 5)));
    readUnevenly(stream, 44100);
    EXPECT_EQ(stream.offerState(), SongStream::OfferState::refused);
    auto back = stream.takeBack();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->rowCounter(), 5);
    EXPECT_EQ(stream.changes(), 0);
}

}  // namespace
}  // namespace vexa::audio
