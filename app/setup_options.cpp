#include "app/setup_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vexa {

const char* const setupUsage =
    "usage: vexa [--size WxH] [--style windowed|fullscreen|borderless]\n"
    "  --size WxH     screen size (default 1920x1080); the picture is the centred 16:9 area\n"
    "  --style STYLE  windowed (default), fullscreen, or borderless (covers the desktop)\n"
    "  --version      print the version and end\n"
    "Escape or closing the window ends the presentation.\n";

namespace {

constexpr long maxSide = 16384;

bool parseSide(const char* begin, const char* end, std::int32_t& value) {
    if (begin == end || *begin < '0' || *begin > '9') return false;
    errno = 0;
    char* stop = nullptr;
    const long n = std::strtol(begin, &stop, 10);
    if (errno != 0 || stop != end || n < 1 || n > maxSide) return false;
    value = static_cast<std::int32_t>(n);
    return true;
}

bool parseStyle(const char* text, std::int32_t& style) {
    static const char* const names[] = {"windowed", "fullscreen", "borderless"};
    for (std::int32_t i = 0; i < 3; ++i) {
        if (std::strcmp(text, names[i]) == 0) {
            style = i;
            return true;
        }
    }
    return false;
}

}  // namespace

bool parseScreenSize(const char* text, std::int32_t& width, std::int32_t& height) {
    const char* x = std::strchr(text, 'x');
    if (x == nullptr) return false;
    std::int32_t w = 0, h = 0;
    if (!parseSide(text, x, w) || !parseSide(x + 1, x + std::strlen(x), h)) return false;
    width = w;
    height = h;
    return true;
}

SetupChoice parseSetupOptions(int argc, const char* const* argv, StartupSettings& settings, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) return SetupChoice::Help;
        const bool takesValue = std::strcmp(option, "--size") == 0 || std::strcmp(option, "--style") == 0;
        if (!takesValue) {
            error = std::string("unknown option '") + option + "' (try --help)";
            return SetupChoice::BadInput;
        }
        if (i + 1 >= argc) {
            error = std::string(option) + " needs a value";
            return SetupChoice::BadInput;
        }
        const char* value = argv[++i];
        if (std::strcmp(option, "--size") == 0 && !parseScreenSize(value, settings.width, settings.height)) {
            error = std::string("'") + value + "' is not a size WxH (1 to 16384 each)";
            return SetupChoice::BadInput;
        }
        if (std::strcmp(option, "--style") == 0 && !parseStyle(value, settings.windowStyle)) {
            error = std::string("'") + value + "' is not a window style (windowed, fullscreen, borderless)";
            return SetupChoice::BadInput;
        }
    }
    return SetupChoice::Run;
}

}  // namespace vexa
