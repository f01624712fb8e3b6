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

// The player's own choices beyond the dialog's.
struct PlayerOptions {
    std::uint32_t fromMs = 0;      // --from MS: where pictures and music start
    bool stats = false;            // --stats: the frame statistics overlay from the start
    bool fixedResolution = false;  // --fixed-resolution: never render below the picture size
    // What is shown and heard from files instead of what is compiled in (empty: compiled
    // in), reloaded as they are saved with --watch.
    std::string timelineFile;  // --timeline FILE
    std::string songFile;      // --song FILE, source or blob
    std::string programsDir;   // --programs DIR
    bool watch = false;        // --watch
};

// Reads "--size WxH", "--style windowed|fullscreen|borderless", the player's options and
// "--help". Leaves the values unchanged for options that are not given; on BadInput `error`
// has one line.
SetupChoice parseSetupOptions(int argc, const char* const* argv, StartupSettings& settings, PlayerOptions& player,
                              std::string& error);

// "WxH" with both sides whole numbers from 1 to 16384.
bool parseScreenSize(const char* text, std::int32_t& width, std::int32_t& height);

extern const char* const setupUsage;

}  // namespace vexa
