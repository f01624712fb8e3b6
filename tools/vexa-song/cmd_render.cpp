// vexa-song render: the song rendered offline, deterministically, to a WAV file.
#include <memory>
#include <thread>

#include "synth/song_renderer.h"
#include "synth/vector_path.h"
#include "tools/common/progress.h"
#include "tools/common/tool_error.h"
#include "tools/vexa-song/render_length.h"
#include "tools/vexa-song/song_wav.h"
#include "tools/vexa-song/stems_render.h"
#include "tools/vexa-song/commands.h"
#include "platform/samples/installed_samples.h"
#include "tools/vexa-song/song_input.h"
#include "tools/common/number_option.h"

namespace vexa::tools::song {

namespace {

struct RenderOptions {
    std::string song;
    std::string output;
    // Both lengths stay text so that an absent option (empty) differs from a given "0";
    // framesToRender parses them later.
    std::string frames;
    std::string seconds;
    int block = 44100;
    std::string format = "s16";
    std::string stems;
    std::string vectorPath = "auto";
    int threads = 0;  // 0: one per core
};

// Pins the synthesizer's vector path (for comparing the paths); "auto" keeps the best one.
void useVectorPath(const std::string& name) {
    // Returning early leaves the current selection alone. An unknown name and a path the processor
    // refuses both end in the same bad-input error below.
    if (name == "auto") return;
    const auto path = synth::parseVectorPath(name);
    if (!path || !synth::selectVectorPath(*path))
        throw ToolError(kExitBadInput, "this processor has no " + name + " instructions");
}

int render(const RenderOptions& o) {
    // The option check admits only s16 and f32, so everything that is not f32 means 16-bit.
    const WavFormat format = o.format == "f32" ? WavFormat::float32 : WavFormat::pcm16;
    useVectorPath(o.vectorPath);
    // Stems take a path of their own: renderStems gets the song's name and the unparsed length, so
    // nothing is loaded here first. The vector path is already pinned by then and applies to both
    // ways.
    if (!o.stems.empty()) return renderStems(o.song, o.stems, o.output, {o.frames, o.seconds}, o.block, format);
    synth::Song song = loadSong(o.song);
    checkSampleBudget(o.song, song);
    // The length must be worked out before the song is moved into the renderer on the next line;
    // afterwards this local song no longer holds it.
    const std::int64_t frames = framesToRender({o.frames, o.seconds}, song);
    synth::SongRenderer renderer(std::move(song), platform::installedSampleServices());
    renderer.allocateBuffers();
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the count is unknown, so the fallback is one thread.
    // With no --threads on 8 cores this gives 8; --threads 3 gives 3.
    renderer.setThreads(o.threads > 0 ? o.threads : (cores > 0 ? cores : 1));
    Progress progress("rendering " + o.output, frames, {"audio frame", "frames/s"});
    renderToWav(renderer, o.output, frames, o.block, format, [&](std::int64_t done) { progress.update(done); });
    progress.finish();
    return 0;
}

}  // namespace

Runner addRenderCommand(CLI::App& app) {
    // CLI11 keeps references to these fields and writes them while parsing, after this function
    // has returned. The shared pointer captured by the returned runner keeps them alive until then
    // and through the run.
    auto o = std::make_shared<RenderOptions>();
    CLI::App* c = app.add_subcommand("render", "render a song offline to a WAV file");
    c->add_option("SONG", o->song, "song blob or source file, '-' for standard input (default: the compiled-in song)");
    auto* output = c->add_option("-o,--output", o->output, "output WAV file, '-' for standard output");
    auto* frames = c->add_option("--frames", o->frames,
                                 "number of frames to render, at most " + std::to_string(kMaxRenderFrames) +
                                     " (default: the song's length in rows)");
    c->add_option("--seconds", o->seconds,
                  "length in seconds instead of frames, at most " + std::to_string(kMaxRenderSeconds))
        ->excludes(frames);
    c->add_option("--block", o->block, "largest block in frames (1..44100)")->check(decimalFrom(1, 44100));
    c->add_option("--format", o->format,
                  "s16: 16-bit with the master volume, as heard; f32: the master bus unconverted")
        ->check(CLI::IsMember({"s16", "f32"}));
    c->add_option("--threads", o->threads,
                  "threads to render on (default: one per core); every count gives the same bytes")
        ->check(decimalFrom(1, 64));
    c->add_option(
         "--vector-path", o->vectorPath,
         "the synthesizer's instruction set: auto (the best this processor has), sse2 or avx2; every one gives the same bytes")
        ->check(CLI::IsMember({"auto", "sse2", "avx2"}));
    c->add_option("--stems", o->stems,
                  "also write one WAV per instrument into this folder (NN-name.wav: the instrument through the effects "
                  "it alone feeds, up to where it meets another instrument) and the full mix as mix.wav");
    return [o, output] {
        // Neither option can be marked required, because either one is enough. This is therefore
        // checked when the command runs, and count() tells whether -o was given at all.
        if (o->stems.empty() && output->count() == 0) throw badInput("render needs -o/--output OUT.wav or --stems DIR");
        return render(*o);
    };
}

}  // namespace vexa::tools::song
