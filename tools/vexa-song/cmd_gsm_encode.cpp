#include "tools/common/tool_error.h"
#include "tools/vexa-song/commands.h"

namespace vexa::tools::song {

Runner addGsmEncodeCommand(CLI::App& app) {
    CLI::App* command = app.add_subcommand("gsm-encode", "gsm-encode IN.wav -o OUT.gsm: encode a WAV as GSM 6.10 sample data");
    command->allow_extras();
    return [] () -> int { throw failure("gsm-encode is not part of this build yet"); };
}

}  // namespace vexa::tools::song
