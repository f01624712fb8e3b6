// vexa.exe: the presentation on Windows. The setup dialog asks for the screen size and the
// window style; Cancel ends the program before anything is created.
#include <windows.h>

#include "app/demo_driver.h"
#include "app/windows_presentation.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    int exitCode = 0;
    {
        vexa::WindowsPresentation presentation(instance);
        vexa::runDemo(presentation);
        // Cancel and a finished run end with 0; a window or device that could not be made
        // (already reported in the error box) with 1.
        exitCode = presentation.deviceFailed() ? 1 : 0;
    }
    return exitCode;
}
