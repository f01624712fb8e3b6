/*
 * Blocks the calling thread in a system message box with fixed texts.
 */
#include "platform/win32/startup_error.h"

#include <windows.h>

namespace vexa::platform {

void showStartupError() { MessageBoxA(nullptr, kStartupErrorText, kStartupErrorCaption, MB_OK | MB_ICONERROR); }

}  // namespace vexa::platform
