#include "tools/common/tool_error.h"
#include "tools/vexa-song/commands.h"

namespace vexa::tools::song {

Runner addCompileCommand(CLI::App& app) {
    CLI::App* command = app.add_subcommand("compile", "compile SRC -o BLOB: compile song source into a blob");
    command->allow_extras();
    return [] () -> int { throw failure("compile is not part of this build yet"); };
}

}  // namespace vexa::tools::song
