// vexa-unattended.exe and vexa-verify.exe: the presentation of vexa.exe driven by the
// unattended mode (unattended_run.h), for the checks under Wine. vexa-verify.exe
// (VEXA_OUTPUT_SIZE_CONSTANT) compiles the compute programs with their output size taken
// from a constant.
#include <windows.h>

#include "app/demo_driver.h"
#include "app/windows_presentation.h"
#include "tests/windows/observed_presentation.h"
#include "tests/windows/unattended_run.h"

#ifndef VEXA_OUTPUT_SIZE_CONSTANT
#define VEXA_OUTPUT_SIZE_CONSTANT 0
#endif

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    vexa::UnattendedRun run;
    if (!run.valid()) return 2;
    int exitCode = 0;
    bool quitByWindow = false;
    {
        vexa::WindowsPresentation presentation(instance);
        vexa::ObservedPresentation observed(presentation, run, VEXA_OUTPUT_SIZE_CONSTANT != 0);
        vexa::runDemo(observed);
        exitCode = presentation.deviceFailed() ? 1 : 0;
        quitByWindow = presentation.quitByWindow();
    }
    run.shutdownFinished(exitCode, quitByWindow);
    return exitCode;
}
