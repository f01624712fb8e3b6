// vexa-song render: the song rendered offline, deterministically, to a WAV file.
#include <cmath>
#include <memory>
#include <vector>

#include "audio/sample_conversion.h"
#include "synth/offline_render.h"
#include "synth/song_renderer.h"
#include "synth/song_timing.h"
#include "tools/common/progress.h"
#include "tools/common/tool_error.h"
#include "tools/common/wav_writer.h"
#include "tools/vexa-song/commands.h"
#include "tools/vexa-song/sample_services.h"
#include "tools/vexa-song/song_input.h"

namespace vexa::tools::song {

namespace {

struct RenderOptions {
    std::string song;
    std::string output;
    std::int64_t frames = -1;
    double seconds = -1;
    int block = 44100;
    std::string format = "s16";
};

std::int64_t framesToRender(const RenderOptions& o, const synth::Song& song) {
    if (o.frames >= 0) return o.frames;
    if (o.seconds >= 0) return static_cast<std::int64_t>(std::llround(o.seconds * 44100.0));
    return synth::framesForRows(song, song.songLength);
}

int render(const RenderOptions& o) {
    const WavFormat format = o.format == "f32" ? WavFormat::float32 : WavFormat::pcm16;
    synth::Song song = loadSong(o.song);
    const std::int64_t frames = framesToRender(o, song);
    synth::SongRenderer renderer(std::move(song), sampleServices());
    renderer.allocateBuffers();

    WavWriter wav(o.output, format);
    Progress progress("rendering " + o.output, frames, {"audio frame", "frames/s"});
    synth::OfflineRender offline(renderer, o.block);
    std::vector<std::int16_t> pcm(2 * static_cast<std::size_t>(o.block));
    offline.renderBlocks(frames, [&](const float* block, int n, std::uint8_t volume) {
        if (format == WavFormat::float32) {
            wav.write(block, n);
        } else {
            audio::convertToPcm16(block, pcm.data(), 2 * n, volume);
            wav.write(pcm.data(), n);
        }
        progress.update(offline.framesRendered());
    });
    progress.finish();
    wav.commit();
    return 0;
}

}  // namespace

Runner addRenderCommand(CLI::App& app) {
    auto o = std::make_shared<RenderOptions>();
    CLI::App* c = app.add_subcommand("render", "render a song offline to a WAV file");
    c->add_option("SONG", o->song, "song blob or source file, '-' for standard input (default: the compiled-in song)");
    c->add_option("-o,--output", o->output, "output WAV file, '-' for standard output")->required();
    auto* frames = c->add_option("--frames", o->frames, "number of frames to render (default: the song's length in rows)")
                       ->check(CLI::NonNegativeNumber);
    c->add_option("--seconds", o->seconds, "length in seconds instead of frames")
        ->check(CLI::NonNegativeNumber)
        ->excludes(frames);
    c->add_option("--block", o->block, "largest block in frames (1..44100)")->check(CLI::Range(1, 44100));
    c->add_option("--format", o->format, "s16: 16-bit with the master volume, as heard; f32: the master bus unconverted")
        ->check(CLI::IsMember({"s16", "f32"}));
    return [o] { return render(*o); };
}

}  // namespace vexa::tools::song
