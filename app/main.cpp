// vexa: the presentation. The setup choices come from the command line (see --help).
#include <cstdio>
#include <string>

#include "app/demo_driver.h"
#include "app/presentation.h"
#include "app/setup_options.h"
#include "runtime/printable.h"
#include "version/program_version.h"

// Exit codes: 0 after a normal run or printed help, unless exitAfterPrinting decides otherwise, 1
// when the device could not be made, 2 for bad options.
int main(int argc, char** argv) {
    if (vexa::printVersionIfAsked(argc, argv, "vexa")) return vexa::exitAfterPrinting("vexa");
    vexa::StartupSettings chosen;
    // Set before parsing, so that --style can still replace it.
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
    vexa::Presentation presentation(chosen, player);
    // The result can be ignored: showSetup() here never cancels, so a failed device is the only
    // way to get 1, and deviceFailed() reports that below.
    vexa::runDemo(presentation);
    presentation.printSummary();
    return presentation.deviceFailed() ? 1 : 0;
}
