#pragma once
// The subcommands of vexa-song. Each adds itself to the command line and returns the
// function that runs it once the arguments are parsed.
#include <CLI/CLI.hpp>
#include <functional>

namespace vexa::tools::song {

using Runner = std::function<int()>;

Runner addRenderCommand(CLI::App& app);
Runner addInfoCommand(CLI::App& app);
Runner addCompileCommand(CLI::App& app);
Runner addDecompileCommand(CLI::App& app);
Runner addGsmEncodeCommand(CLI::App& app);
Runner addPlayCommand(CLI::App& app);
Runner addPresetCommand(CLI::App& app);
Runner addFromMidiCommand(CLI::App& app);

}  // namespace vexa::tools::song
