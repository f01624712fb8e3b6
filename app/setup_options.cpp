/*
 * Reads the command line once, left to right, into the caller's settings and player structs.
 * parseSetupOptions matches each argument and hands sizes, times and styles to strict helpers,
 * which leave their output alone when they fail. Accepted options are stored at once, so a Help or
 * BadInput result can follow changes already made by earlier arguments. Only the rule tying
 * --watch to a file option waits until the end.
 */
#include "app/setup_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "content/timeline.h"
#include "runtime/printable.h"

namespace vexa {

// The text stops at the heading for the keys; the list itself is not part of it. The limit after
// --from is written out here, while parseStart tests against endTime, so a change there has to be
// carried over by hand.
const char* const setupUsage =
    "usage: vexa [--size WxH] [--style windowed|fullscreen|borderless] [--from MS] [--stats] [--fixed-resolution]\n"
    "            [--timeline FILE] [--song FILE] [--programs DIR] [--watch]\n"
    "  --size WxH          screen size (default 1920x1080); the picture is the centred 16:9 area\n"
    "  --style STYLE       windowed (default), fullscreen, or borderless (covers the desktop)\n"
    "  --from MS           start pictures and music at MS milliseconds (0 to 139804)\n"
    "  --stats             show fps, frame time, internal resolution and music time (key S)\n"
    "  --fixed-resolution  always render at the picture size; without it a renderer too slow\n"
    "                      for the display renders at 3/4 or 1/2 of it and scales up\n"
    "  --timeline FILE     the timeline from FILE (vexa-inspect timeline --all writes it)\n"
    "  --song FILE         the song from FILE, source or blob (vexa-song decompile writes it)\n"
    "  --programs DIR      the GPU programs found in DIR (vexa-inspect programs writes them)\n"
    "  --watch             reload those files as they are saved; errors show on the picture\n"
    "  --version           print the version and end\n"
    "Keys (closing the window also ends the presentation):\n";

namespace {

constexpr long maxSide = 16384;

// Reads the digits from begin up to end. The first character must be a digit because strtol would
// also take leading spaces or a sign.
bool parseSide(const char* begin, const char* end, std::int32_t& value) {
    if (begin == end || *begin < '0' || *begin > '9') return false;
    // strtol sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    char* stop = nullptr;
    const long n = std::strtol(begin, &stop, 10);
    // Requiring the parse to stop exactly at end rejects "12a", while "1920x1080" with end at the
    // x gives 1920.
    if (errno != 0 || stop != end || n < 1 || n > maxSide) return false;
    value = static_cast<std::int32_t>(n);
    return true;
}

bool parseStyle(const char* text, WindowStyle& style) {
    static const char* const names[] = {"windowed", "fullscreen", "borderless"};
    // The index becomes the enum value, so the names must stay in the numeric order of
    // WindowStyle.
    for (std::uint32_t i = 0; i < 3; ++i) {
        if (std::strcmp(text, names[i]) == 0) {
            style = static_cast<WindowStyle>(i);
            return true;
        }
    }
    return false;
}

bool parseStart(const char* text, std::uint32_t& ms) {
    if (*text < '0' || *text > '9') return false;
    errno = 0;
    char* stop = nullptr;
    const unsigned long long n = std::strtoull(text, &stop, 10);
    // The range is tested on the wide value, before narrowing: 4294967296 would otherwise wrap to
    // 0 and pass as a start time.
    if (errno != 0 || *stop != 0 || n >= endTime) return false;
    ms = static_cast<std::uint32_t>(n);
    return true;
}

}  // namespace

// Splits at the first x, so "1920x1080x2" fails: the second side stops at the next x instead of at
// the end of the text. Both sides go through locals, so a bad height does not leave a new width
// behind.
bool parseScreenSize(const char* text, std::int32_t& width, std::int32_t& height) {
    const char* x = std::strchr(text, 'x');
    if (x == nullptr) return false;
    std::int32_t w = 0, h = 0;
    if (!parseSide(text, x, w) || !parseSide(x + 1, x + std::strlen(x), h)) return false;
    width = w;
    height = h;
    return true;
}

SetupChoice parseSetupOptions(int argc, const char* const* argv, StartupSettings& settings, PlayerOptions& player,
                              std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) return SetupChoice::Help;
        if (std::strcmp(option, "--stats") == 0) {
            player.stats = true;
            continue;
        }
        if (std::strcmp(option, "--fixed-resolution") == 0) {
            player.fixedResolution = true;
            continue;
        }
        if (std::strcmp(option, "--watch") == 0) {
            player.watch = true;
            continue;
        }
        // The three file options differ only in where their value is stored; a null pointer means
        // the option is not one of them.
        std::string* file = std::strcmp(option, "--timeline") == 0   ? &player.timelineFile
                            : std::strcmp(option, "--song") == 0     ? &player.songFile
                            : std::strcmp(option, "--programs") == 0 ? &player.programsDir
                                                                     : nullptr;
        const bool takesValue = std::strcmp(option, "--size") == 0 || std::strcmp(option, "--style") == 0 ||
                                std::strcmp(option, "--from") == 0 || file != nullptr;
        if (!takesValue) {
            error = "unknown option " + vexa::quoted(option) + " (try --help)";
            return SetupChoice::BadInput;
        }
        if (i + 1 >= argc) {
            error = std::string(option) + " needs a value";
            return SetupChoice::BadInput;
        }
        // Taking the value moves i past it, whatever it looks like: "--song --watch" names a file
        // called --watch and does not turn watching on.
        const char* value = argv[++i];
        if (file != nullptr) {
            // An empty name is refused because an empty string in PlayerOptions stands for the
            // compiled-in content.
            if (*value == 0) {
                error = std::string(option) + " needs a file name";
                return SetupChoice::BadInput;
            }
            *file = value;
            continue;
        }
        // Each helper runs only if its option matched. When an option is repeated, the last value
        // stays.
        if (std::strcmp(option, "--size") == 0 && !parseScreenSize(value, settings.width, settings.height)) {
            error = vexa::quoted(value) + " is not a size WxH (1 to 16384 each)";
            return SetupChoice::BadInput;
        }
        if (std::strcmp(option, "--from") == 0 && !parseStart(value, player.fromMs)) {
            error = "--from " + vexa::quoted(value) + " is not a time in milliseconds from 0 to " +
                    std::to_string(endTime - 1);
            return SetupChoice::BadInput;
        }
        if (std::strcmp(option, "--style") == 0 && !parseStyle(value, settings.windowStyle)) {
            error = vexa::quoted(value) + " is not a window style (windowed, fullscreen, borderless)";
            return SetupChoice::BadInput;
        }
    }
    // Checked after the loop so that --watch may come before or after the file options it depends
    // on.
    if (player.watch && player.timelineFile.empty() && player.songFile.empty() && player.programsDir.empty()) {
        error = "--watch needs --timeline, --song or --programs";
        return SetupChoice::BadInput;
    }
    return SetupChoice::Run;
}

}  // namespace vexa
