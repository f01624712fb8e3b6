#pragma once
// The audio output stepped by hand: a stream buffer whose play cursor the test moves, a
// time source the test sets, a small song that never repeats itself, and what
// `vexa-song render` makes of it, to compare what the device played with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/audio_output.h"
#include "audio/sample_conversion.h"
#include "synth/offline_render.h"
#include "synth/song.h"
#include "synth/song_builder.h"

namespace vexa::audio::testing {

// A stream buffer whose play cursor the test moves by hand.
class FakeBuffer : public platform::StreamBuffer {
public:
    explicit FakeBuffer(std::vector<std::uint8_t>& memory) : memory_(memory) {
        memory_.assign(platform::kStreamBytes, 0xAA);
    }
    bool play() override { return playable; }
    std::uint32_t playCursor() override { return cursor; }
    bool lock(std::uint32_t offset, std::uint32_t bytes, platform::LockedRegion& r) override {
        if (failLocks) return false;
        ++locks;
        r.first = memory_.data() + offset;
        r.firstBytes = std::min(bytes, platform::kStreamBytes - offset);
        if (bytes > r.firstBytes) {
            r.second = memory_.data();
            r.secondBytes = bytes - r.firstBytes;
        }
        return true;
    }
    void unlock(const platform::LockedRegion&) override {}
    void stop() override { stopped = true; }

    // The device plays `frames` frames from the cursor: they are what the listener hears.
    void playInto(int frames, std::vector<std::int16_t>& heard) {
        for (int i = 0; i < frames; ++i) {
            const std::int16_t* frame = reinterpret_cast<const std::int16_t*>(memory_.data() + cursor);
            heard.insert(heard.end(), frame, frame + 2);
            cursor = (cursor + platform::kBytesPerFrame) % platform::kStreamBytes;
        }
    }

    std::uint32_t cursor = 0;
    bool playable = true;
    bool failLocks = false;
    bool stopped = false;
    int locks = 0;

private:
    std::vector<std::uint8_t>& memory_;
};

class FakeTime : public platform::TimeSource {
public:
    std::int64_t counter() override { return now; }
    std::int64_t frequency() override { return hz; }
    std::int64_t now = 0;
    std::int64_t hz = 1000;
};

// Five seconds of a poly synth changing its note every other row, through a reverb: no
// stretch of it repeats another. `firstNote` moves the melody (another song of the same length).
inline std::vector<std::uint8_t> playingSong(std::uint8_t firstNote = 0x30) {
    synth::SongBuilder b;
    b.tempo(120, 4);  // 5512 frames per row
    b.length(40);
    std::vector<std::vector<std::uint8_t>> rows;
    for (std::uint8_t r = 0; r < 40; ++r) {
        std::vector<std::uint8_t> row(18, 0xFF);
        if (r == 0) row = {128, 2, 0, 200, 150, 135, 1, 10, 150, 0, 5, 1, 80, 100, 40, 200, 40, 0};
        row[17] = r % 2 == 0 ? static_cast<std::uint8_t>(firstNote + r) : 0xFF;
        rows.push_back(row);
    }
    synth::DeviceRecipe poly;
    poly.type = 7;
    poly.voiceColumns = 1;
    poly.rows = rows;
    synth::DeviceRecipe reverb;
    reverb.type = 16;
    reverb.rows = {{200, 120, 200, 80, 0}};
    const int synth = b.add(poly);
    const int room = b.add(reverb);
    b.connect(synth, room).connect(room, 0).connect(synth, 0, 128);
    return b.build();
}

// What `vexa-song render` writes: the offline blocks from the start, with the master volume.
inline std::vector<std::int16_t> offlineRender(const std::vector<std::uint8_t>& blob, std::int64_t frames) {
    synth::SongRenderer renderer(std::move(*synth::readSong(blob).song));
    synth::OfflineRender offline(renderer);
    std::vector<std::int16_t> out;
    offline.renderBlocks(frames, [&](const float* block, int n, std::uint8_t volume) {
        for (int i = 0; i < 2 * n; ++i) out.push_back(toPcm16(block[i], volume));
    });
    return out;
}

// The output stepped as the threads would run it: a render pass, then the device plays
// 1024 frames (as SDL's callback takes them), with the time source counting frames.
struct Player {
    std::vector<std::uint8_t> memory;
    FakeBuffer* buffer;
    FakeTime time;
    AudioOutput output;
    std::vector<std::int16_t> heard;  // every frame the device played, from its start
    Player()
        : buffer(new FakeBuffer(memory)),
          output(std::unique_ptr<platform::StreamBuffer>(buffer), time, AudioOutput::Passes::Stepped) {
        time.hz = 44100;
    }
    void start(const std::vector<std::uint8_t>& song, std::uint32_t fromMs = 0) {
        ASSERT_TRUE(output.startMusic(song, {}, fromMs));
        output.renderedSong().wait();
    }
    void play(std::int64_t frames) {
        while (frames > 0) {
            const int n = static_cast<int>(std::min<std::int64_t>(frames, 1024));
            output.renderPass();
            buffer->playInto(n, heard);
            time.now += n;
            frames -= n;
        }
    }
    std::int64_t heardFrames() const { return static_cast<std::int64_t>(heard.size() / 2); }
    // `frames` heard frames from heard frame `at` equal the offline render from `songFrame`.
    ::testing::AssertionResult heardSong(std::int64_t at, const std::vector<std::int16_t>& offline,
                                         std::int64_t songFrame, std::int64_t frames) const {
        for (std::int64_t i = 0; i < 2 * frames; ++i) {
            const std::int16_t expected = songFrame < 0 ? 0 : offline[2 * songFrame + i];
            if (heard[2 * at + i] != expected)
                return ::testing::AssertionFailure()
                       << "heard frame " << at + i / 2 << " is not song frame " << songFrame + i / 2;
        }
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult heardSilence(std::int64_t at, std::int64_t frames) const {
        for (std::int64_t i = 0; i < 2 * frames; ++i)
            if (heard[2 * at + i] != 0)
                return ::testing::AssertionFailure() << "heard frame " << at + i / 2 << " sounds";
        return ::testing::AssertionSuccess();
    }
};

}  // namespace vexa::audio::testing
