#include "tools/common/tool_error.h"
#include "tools/vexa-song/commands.h"

namespace vexa::tools::song {

Runner addDecompileCommand(CLI::App& app) {
    CLI::App* command = app.add_subcommand("decompile", "decompile BLOB -o SRC: write a blob as song source");
    command->allow_extras();
    return [] () -> int { throw failure("decompile is not part of this build yet"); };
}

}  // namespace vexa::tools::song
