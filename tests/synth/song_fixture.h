#pragma once
// Small helpers for tests that build a song, load it and render it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "synth/offline_render.h"
#include "synth/song.h"
#include "synth/song_builder.h"
#include "synth/song_renderer.h"

namespace vexa::synth::testing {

inline Song loadSong(const std::vector<std::uint8_t>& blob) {
    SongReadResult result = readSong(blob);
    EXPECT_TRUE(result) << result.error.describe();
    if (!result) return Song{};
    return std::move(*result.song);
}

inline std::unique_ptr<SongRenderer> makeRenderer(const std::vector<std::uint8_t>& blob,
                                                  const platform::SampleServices& services = {}) {
    auto renderer = std::make_unique<SongRenderer>(loadSong(blob), services);
    renderer->allocateBuffers();
    return renderer;
}

// Renders `frames` frames of the song from its start with the offline loop.
inline std::vector<float> renderSong(const std::vector<std::uint8_t>& blob, std::int64_t frames,
                                     int blockFrames = 44100, const platform::SampleServices& services = {}) {
    auto renderer = makeRenderer(blob, services);
    return renderFrames(*renderer, frames, blockFrames);
}

// A one-row constant-valued effect device fed by nothing; a convenience for single rows.
inline DeviceRecipe device(std::uint8_t type, std::vector<std::vector<std::uint8_t>> rows,
                           std::uint8_t voiceColumns = 0, std::uint16_t rangeStart = 0,
                           std::uint16_t rangeEnd = 65535) {
    DeviceRecipe d;
    d.type = type;
    d.rows = std::move(rows);
    d.voiceColumns = voiceColumns;
    d.rangeStart = rangeStart;
    d.rangeEnd = rangeEnd;
    return d;
}

inline double peak(const std::vector<float>& samples) {
    double p = 0;
    for (float s : samples) p = std::max(p, static_cast<double>(s < 0 ? -s : s));
    return p;
}

inline bool allFinite(const std::vector<float>& samples) {
    for (float s : samples)
        if (!std::isfinite(s)) return false;
    return true;
}

}  // namespace vexa::synth::testing
