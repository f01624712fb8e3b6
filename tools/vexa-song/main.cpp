// vexa-song: renders, inspects and compiles songs of the synthesizer.
#include <cstdio>
#include <vector>

#include "tools/common/output_file.h"
#include "tools/common/temporaries.h"
#include "tools/common/tool_error.h"
#include "tools/vexa-song/commands.h"
#include "version/program_version.h"
#include "runtime/printable.h"

int main(int argc, char** argv) {
    // Answered before the parser exists, since a lone --version would otherwise fail for want of a
    // subcommand.
    if (vexa::printVersionIfAsked(argc, argv, "vexa-song")) return vexa::exitAfterPrinting("vexa-song");
    using namespace vexa::tools;
    installInterruptCleanup();
    CLI::App app{"vexa-song: render, inspect and compile Vexa songs", "vexa-song"};
    app.require_subcommand(1);
    app.footer("vexa-song --version prints the version.");
    std::vector<std::pair<CLI::App*, song::Runner>> commands;
    // Each make function returns only its runner, so the new subcommand is found by position: the
    // count before the call is its index. With render and play registered, before is 2 and entry 2
    // is info. This needs each function to add its one subcommand directly to app. The empty
    // filter lists all subcommands, not just the parsed ones.
    auto add = [&](song::Runner (*make)(CLI::App&)) {
        const std::size_t before = app.get_subcommands({}).size();
        song::Runner run = make(app);
        commands.emplace_back(app.get_subcommands({})[before], std::move(run));
    };
    add(song::addRenderCommand);
    add(song::addPlayCommand);
    add(song::addInfoCommand);
    add(song::addCompileCommand);
    add(song::addDecompileCommand);
    add(song::addGsmEncodeCommand);
    add(song::addPresetCommand);
    add(song::addFromMidiCommand);

    auto known = [&](const char* name) {
        for (auto& [command, run] : commands)
            if (command->check_name(name)) return true;
        return false;
    };
    // A mistyped command gets its own message here; words starting with '-' are left to the
    // parser.
    if (argc > 1 && argv[1][0] != '-' && !known(argv[1])) {
        printError("vexa-song", "unknown command " + vexa::quoted(argv[1]) + " (see vexa-song --help)");
        return kExitBadInput;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::printf("%s", app.help().c_str());
        return vexa::exitAfterPrinting("vexa-song");
    } catch (const CLI::CallForAllHelp&) {
        std::printf("%s", app.help("", CLI::AppFormatMode::All).c_str());
        return vexa::exitAfterPrinting("vexa-song");
    } catch (const CLI::ParseError& e) {
        printError("vexa-song", std::string(e.what()) + " (see vexa-song --help)");
        return kExitBadInput;
    }
    try {
        for (auto& [command, run] : commands) {
            if (!command->parsed()) continue;
            const int code = run();
            // Standard output is finished only after success, and inside the try, so a ToolError
            // thrown here still sets the exit code.
            if (code == 0) finishStandardOutput();
            return code;
        }
    } catch (const ToolError& e) {
        // A located error is printed without the program name in front.
        printError(e.located() ? nullptr : "vexa-song", e.what());
        return e.exitCode();
    } catch (const std::exception& e) {
        printError("vexa-song", e.what());
        return kExitFailure;
    }
    return kExitBadInput;
}
