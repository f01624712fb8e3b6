// vexa: the presentation. The setup choices come from the command line (see --help).
#include <csignal>
#include <cstdio>
#include <string>

#include "app/demo_driver.h"
#include "app/live_files.h"
#include "app/presentation.h"
#include "app/setup_options.h"
#include "runtime/printable.h"
#include "version/program_version.h"

namespace {

// Ctrl+C and SIGTERM end the presentation as Escape does, in order, and then the program
// with exit code 130 / 143, as the tools end. Installed before SDL starts, which then leaves
// these handlers in place of its own.
volatile std::sig_atomic_t stopSignal = 0;
extern "C" void onStopSignal(int signal) { stopSignal = signal; }

}  // namespace

int main(int argc, char** argv) {
    if (vexa::printVersionIfAsked(argc, argv, "vexa")) return vexa::exitAfterPrinting("vexa");
    vexa::StartupSettings chosen;
    chosen.windowStyle = vexa::WindowStyle::Windowed;
    vexa::PlayerOptions player;
    std::string error;
    switch (vexa::parseSetupOptions(argc, argv, chosen, player, error)) {
    case vexa::SetupChoice::Help:
        std::fputs(vexa::setupUsage, stdout);
        std::fputs(vexa::controlKeysHelp, stdout);
        return vexa::exitAfterPrinting("vexa");
    case vexa::SetupChoice::BadInput:
        std::fprintf(stderr, "vexa: %s\n", vexa::printable(error).c_str());  // the options as given, escaped
        return 2;
    case vexa::SetupChoice::Run: break;
    }
    vexa::LiveFiles live(player);
    if (!live.load(error)) {
        std::fprintf(stderr, "%s\n", vexa::printable(error).c_str());  // FILE:LINE:COL: message
        return 2;
    }
    if (const std::string line = live.programsLine(); !line.empty())
        std::fprintf(stderr, "vexa: %s\n", vexa::printable(line).c_str());
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    vexa::Presentation presentation(chosen, player, live);
    presentation.quitOnSignal(stopSignal);
    vexa::runDemo(presentation);
    presentation.printSummary();
    if (presentation.deviceFailed()) return 1;
    if (presentation.startFailed()) return 2;
    return stopSignal != 0 ? 128 + stopSignal : 0;
}
