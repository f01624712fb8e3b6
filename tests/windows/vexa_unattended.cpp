// vexa-unattended.exe and vexa-verify.exe: the presentation of vexa.exe observed by the
// unattended mode (unattended_run.h), for the checks under Wine. vexa-verify.exe compiles
// the compute programs with their output size taken from a constant.
#include <windows.h>

#include "app/demo_driver.h"
#include "app/windows_presentation.h"
#include "tests/windows/unattended_run.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    vexa::UnattendedRun run;
    if (!run.valid()) return 2;
    int exitCode = 0;
    bool quitByWindow = false;
    {
        vexa::WindowsPresentation presentation(instance, &run);
        vexa::runDemo(presentation);
        exitCode = presentation.deviceFailed() ? 1 : 0;
        quitByWindow = presentation.quitByWindow();
    }
    run.shutdownFinished(exitCode, quitByWindow);
    return exitCode;
}
