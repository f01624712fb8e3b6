/*
 * Turns the configured stretch of the presentation into a WAV file. The frame schedule supplies
 * the first and last audio positions, the song comes either from the settings' file or from the
 * compiled-in data, and the synthesizer then plays it from the very beginning. Each rendered block
 * passes through a callback that drops what lies before the wanted start and converts the rest to
 * 16-bit samples for the writer.
 */
#include "tools/vexa-capture/soundtrack.h"

#include <algorithm>
#include <vector>

#include "audio/sample_conversion.h"
#include "data/compiled_song.h"
#include "synth/offline_render.h"
#include "synth/song.h"
#include "synth/song_renderer.h"
#include "synth/source/song_file.h"
#include "tools/common/tool_error.h"
#include "tools/common/wav_writer.h"
#include "tools/vexa-capture/frame_schedule.h"

namespace vexa::capture {

void writeSoundtrack(const std::string& path, const CaptureSettings& settings) {
    const FrameSchedule schedule = scheduleFrames(settings);
    std::vector<std::uint8_t> fromFile;
    std::string error;
    if (!settings.songFile.empty() && !synth::source::loadSongFile(settings.songFile, fromFile, error))
        throw tools::ToolError(tools::kExitBadInput, error, true);
    synth::SongReadResult result = settings.songFile.empty() ? synth::readSong(data::compiledSong())
                                                             : synth::readSong(fromFile);
    if (!result) throw tools::failure("the song is malformed: " + result.error.describe());
    synth::SongRenderer renderer(std::move(*result.song), platform::SampleServices{});
    renderer.allocateBuffers();

    // Both are audio frame positions counted from the song's start. At 60 frames per second, video
    // frame 30 falls on audio frame 22050.
    const std::int64_t first = schedule.audioFrameOf(schedule.firstFrame);
    const std::int64_t end = schedule.audioFrameOf(schedule.endFrame);
    constexpr int blockFrames = 4096;
    tools::WavWriter wav(path, tools::WavFormat::pcm16, end - first);
    synth::OfflineRender offline(renderer, blockFrames);
    std::vector<std::int16_t> pcm(2 * static_cast<std::size_t>(blockFrames));
    std::int64_t position = 0;
    // With `first` at 22050 and full blocks of 4096, five blocks (20480 frames) are dropped whole;
    // the sixth skips 1570 frames and keeps 2526.
    offline.renderBlocks(end, [&](const float* block, int n, std::uint8_t volume) {
        // The part of the block at or after the first audio frame is kept.
        const std::int64_t skip = position < first ? std::min<std::int64_t>(first - position, n) : 0;
        // Advanced before the early return, since dropped blocks must count too or `skip` would
        // never shrink.
        position += n;
        const int keep = n - static_cast<int>(skip);
        if (keep <= 0) return;
        // Samples are interleaved stereo, hence the factor of two on both offset and count.
        audio::convertToPcm16(block + 2 * skip, pcm.data(), 2 * keep, volume);
        wav.write(pcm.data(), keep);
    });
    wav.commit();
}

}  // namespace vexa::capture
