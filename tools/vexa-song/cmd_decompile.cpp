// vexa-song decompile: a blob (or source) to song source that compiles back to the same bytes.
#include <memory>
#include <string>

#include "tools/common/output_file.h"
#include "tools/common/tool_error.h"
#include "tools/vexa-song/commands.h"
#include "tools/vexa-song/song_input.h"
#if HAVE_VEXA_SONGSRC
#include "synth/source/song_source.h"
#endif

namespace vexa::tools::song {

namespace {
struct DecompileOptions {
    std::string song;
    std::string output;
};
}  // namespace

// Registers the command in every build; without the song source compiler its arguments still
// parse, and it fails only when run.
Runner addDecompileCommand(CLI::App& app) {
    auto o = std::make_shared<DecompileOptions>();
    CLI::App* c = app.add_subcommand("decompile", "decompile BLOB -o SRC: write a blob as song source");
    // Not marked as required: when BLOB is left out, loadSong gets an empty name.
    c->add_option("BLOB", o->song, "song blob (or source), '-' for standard input (default: the compiled-in song)");
    c->add_option("-o,--output", o->output, "output source file, '-' for standard output")->required();
    return [o] {
#if HAVE_VEXA_SONGSRC
        const synth::Song song = loadSong(o->song);
        const std::string text = synth::source::decompileSong(song);
        writeOutput(o->output, text.data(), text.size());
        return 0;
#else
        throw failure("this build has no song compiler");
        // Never reached, but it gives the lambda its int return type; with the throw alone the
        // type would be deduced as void.
        return 1;
#endif
    };
}

}  // namespace vexa::tools::song
