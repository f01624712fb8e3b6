// vexa-song compile: song source to a blob. Source errors print "FILE:LINE:COL: message".
#include <memory>
#include <string>

#include "tools/common/output_file.h"
#include "tools/common/tool_error.h"
#include "tools/vexa-song/commands.h"
#include "tools/vexa-song/song_input.h"

namespace vexa::tools::song {

namespace {
struct CompileOptions {
    std::string source;
    std::string output;
};
}  // namespace

Runner addCompileCommand(CLI::App& app) {
    // CLI11 keeps references to these strings and fills them while parsing, after this function
    // has returned. The runner's copy of the shared pointer keeps them alive, so the runner must
    // be held until parsing is over.
    auto o = std::make_shared<CompileOptions>();
    CLI::App* c = app.add_subcommand("compile", "compile SRC -o BLOB: compile song source into a blob");
    c->add_option("SRC", o->source, "song source file (docs/song-format.md), '-' for standard input")->required();
    c->add_option("-o,--output", o->output, "output blob, '-' for standard output")->required();
    return [o] {
        // The blob is complete before writeOutput is called, so an exception while reading or
        // compiling leaves the output untouched.
        const std::vector<std::uint8_t> blob = compileSourceFile(o->source, readInput(o->source));
        writeOutput(o->output, blob.data(), blob.size());
        return 0;
    };
}

}  // namespace vexa::tools::song
