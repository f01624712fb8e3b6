#pragma once
// The choices of the setup step on Linux, where there is no dialog: a screen size and a
// window style given on the command line, with the defaults the dialog would preselect
// except that the window style defaults to Windowed (nothing asked the user for a mode
// switch). Starting the program is Run; not starting it is Cancel.
#include <cstdint>
#include <string>

#include "app/demo_driver.h"

namespace vexa {

enum class SetupChoice { Run, Help, BadInput };

// Reads "--size WxH", "--style windowed|fullscreen|borderless" and "--help". Leaves the
// settings unchanged for options that are not given; on BadInput `error` has one line.
SetupChoice parseSetupOptions(int argc, const char* const* argv, StartupSettings& settings, std::string& error);

// "WxH" with both sides whole numbers from 1 to 16384.
bool parseScreenSize(const char* text, std::int32_t& width, std::int32_t& height);

extern const char* const setupUsage;

}  // namespace vexa
