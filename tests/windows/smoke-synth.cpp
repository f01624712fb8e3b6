// Renders a song (the compiled-in one, or a blob or source file given as the argument) as
// vexa-song render does, 16-bit with the master volume, and prints the frame count and the
// FNV-1a checksum of the samples; with --pcm PATH the interleaved 16-bit samples are also
// written there, to be compared sample by sample with the Linux build.
//   smoke-synth [SONG] [--pcm PATH]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "audio/sample_conversion.h"
#include "data/compiled_song.h"
#include "tests/windows/smoke_check.h"
#include "synth/offline_render.h"
#include "synth/song_renderer.h"
#include "synth/song_timing.h"
#include "synth/source/song_source.h"

using namespace vexa;

// Brings any of the three inputs to one song blob, reads it, renders it block by block and reduces
// the samples to a count and a checksum. A failure exits with 2, before the result line is
// printed.
int main(int argc, char** argv) {
    const char* songPath = nullptr;
    const char* pcmPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--pcm" && i + 1 < argc)
            pcmPath = argv[++i];
        else if (songPath == nullptr)
            songPath = argv[i];
        else {
            std::fprintf(stderr, "usage: smoke-synth [SONG] [--pcm PATH]\n");
            return 2;
        }
    }
    std::FILE* pcmFile = nullptr;
    // Opened before the song is loaded, so an unwritable path is reported without rendering first.
    if (pcmPath != nullptr && (pcmFile = std::fopen(pcmPath, "wb")) == nullptr) {
        std::fprintf(stderr, "smoke-synth: cannot write %s\n", pcmPath);
        return 2;
    }
    std::vector<std::uint8_t> bytes;
    if (songPath != nullptr) {
        std::ifstream in(songPath, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "smoke-synth: cannot open %s\n", songPath);
            return 2;
        }
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (synth::source::looksLikeSource(bytes)) {
            const auto compiled = synth::source::compileSource(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            if (!compiled) {
                std::fprintf(stderr, "smoke-synth: %s does not compile\n", songPath);
                return 2;
            }
            // From here a compiled source and a ready-made blob take the same path through
            // readSong.
            bytes = compiled.blob;
        }
    } else {
        const auto song = data::compiledSong();
        bytes.assign(song.begin(), song.end());
    }
    synth::SongReadResult read = synth::readSong(bytes);
    if (!read) {
        std::fprintf(stderr, "smoke-synth: the song does not read\n");
        return 2;
    }
    // The length has to be taken first, because the next line moves the song out of the read
    // result.
    const std::int64_t frames = synth::framesForRows(*read.song, read.song->songLength);
    synth::SongRenderer renderer(std::move(*read.song));
    renderer.allocateBuffers();
    synth::OfflineRender offline(renderer, 44100);
    // Holds 44100 stereo frames. The callback fills 2 * n samples of it, so a block must not
    // exceed 44100 frames.
    std::vector<std::int16_t> pcm(2 * 44100);
    // The same start value as the default in smoke::fnv1a.
    unsigned long long hash = 0xcbf29ce484222325ull;
    long long nonzero = 0;
    bool written = true;
    offline.renderBlocks(frames, [&](const float* block, int n, std::uint8_t volume) {
        audio::convertToPcm16(block, pcm.data(), 2 * n, volume);
        for (int i = 0; i < 2 * n; ++i) nonzero += pcm[i] != 0;
        // A frame is two 16-bit samples, 4 bytes, so 1000 frames hash 4000 bytes. Passing the
        // running hash back in makes the result that of one pass over the whole song, however it
        // is cut into blocks.
        hash = smoke::fnv1a(pcm.data(), 4 * static_cast<std::size_t>(n), hash);
        // After the first short write the flag stays false and later blocks are no longer written.
        if (pcmFile != nullptr)
            written = written &&
                      std::fwrite(pcm.data(), 4, static_cast<std::size_t>(n), pcmFile) == static_cast<std::size_t>(n);
    });
    // fclose is tested first so that the file is closed even after a failed write, and so that an
    // error in the final flush is noticed.
    if (pcmFile != nullptr && (std::fclose(pcmFile) != 0 || !written)) {
        std::fprintf(stderr, "smoke-synth: writing %s failed\n", pcmPath);
        return 2;
    }
    std::printf("frames %lld nonzero-samples %lld fnv1a64 %016llx\n", static_cast<long long>(frames), nonzero, hash);
    return 0;
}
