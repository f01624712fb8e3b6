// vexa: the presentation. The setup choices come from the command line (see --help).
#include <cstdio>
#include <string>

#include "app/demo_driver.h"
#include "app/live_files.h"
#include "app/presentation.h"
#include "app/setup_options.h"
#include "runtime/printable.h"
#include "version/program_version.h"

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
    case vexa::SetupChoice::Run:
        break;
    }
    vexa::LiveFiles live(player);
    if (!live.load(error)) {
        std::fprintf(stderr, "%s\n", vexa::printable(error).c_str());  // FILE:LINE:COL: message
        return 2;
    }
    if (const std::string line = live.programsLine(); !line.empty()) std::fprintf(stderr, "vexa: %s\n", vexa::printable(line).c_str());
    vexa::Presentation presentation(chosen, player, live);
    vexa::runDemo(presentation);
    presentation.printSummary();
    if (presentation.startFailed()) return 2;
    return presentation.deviceFailed() ? 1 : 0;
}
