/*
 * Renders a song block by block and writes each block to a WAV file as it comes, so memory use
 * does not grow with the length.
 */
#include "tools/vexa-song/song_wav.h"

#include <vector>

#include "audio/sample_conversion.h"
#include "synth/offline_render.h"

namespace vexa::tools::song {

void renderToWav(synth::SongRenderer& renderer, const std::string& path, std::int64_t frames, int blockFrames,
                 WavFormat format, const std::function<void(std::int64_t)>& progress) {
    WavWriter wav(path, format, frames);
    synth::OfflineRender offline(renderer, blockFrames);
    // Two samples per frame, sized once for the largest block.
    std::vector<std::int16_t> pcm(2 * static_cast<std::size_t>(blockFrames));
    std::int64_t done = 0;
    offline.renderBlocks(frames, [&](const float* block, int n, std::uint8_t volume) {
        if (format == WavFormat::float32) {
            wav.write(block, n);
        } else {
            // Volume is applied only on this path; the float file gets the block unscaled.
            audio::convertToPcm16(block, pcm.data(), 2 * n, volume);
            wav.write(pcm.data(), n);
        }
        done += n;
        if (progress) progress(done);
    });
    // Not reached when rendering or writing throws.
    wav.commit();
}

}  // namespace vexa::tools::song
