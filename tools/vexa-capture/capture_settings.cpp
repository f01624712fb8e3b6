/*
 * Keeps one table row per capture setting and derives everything else from it: the parser's
 * options, the reading of their texts, the arguments for another process and the list of names.
 * Reading and writing are paired in each row, so what one process writes another reads back to the
 * same settings. Texts and options are held in table order, and one index links a row to both.
 */
#include "tools/vexa-capture/capture_settings.h"

#include <CLI/CLI.hpp>

#include <cstdlib>

#include "runtime/printable.h"

namespace vexa::capture {

namespace {

constexpr std::uint32_t maxSide = 8192;

// A value as a message shows it: quoted, and cut short when long.
std::string quoted(const std::string& text) { return vexa::quoted(text, 24); }

std::string readSide(const std::string& text, std::uint32_t& value) { return readNumber(text, 16, maxSide, value); }

// Splits at the first 'x', so "1280x720" is read as 1280 and 720. Both sides must pass before
// either is stored, so a refused size leaves the settings as they were.
std::string readSize(const std::string& text, CaptureSettings& s) {
    const std::size_t x = text.find('x');
    std::uint32_t width = 0, height = 0;
    if (x == std::string::npos || !readSide(text.substr(0, x), width).empty() ||
        !readSide(text.substr(x + 1), height).empty())
        return quoted(text) + " is not WxH with sides from 16 to " + std::to_string(maxSide);
    s.width = width;
    s.height = height;
    return "";
}

// One setting: its option, and how its value is read from and written to a command line.
struct Setting {
    const char* name;
    const char* valueName;
    const char* help;
    std::string (*read)(const std::string& text, CaptureSettings& settings);  // "" or the fault
    // Must give text that `read` accepts again; "" makes `settingArguments` leave the option out.
    std::string (*write)(const CaptureSettings& settings);
};

// Row order is also the order of the options in the parser, of the written arguments and of the
// printed names. The lambdas capture nothing, which lets them convert to the plain function
// pointers of `Setting`.
const Setting table[] = {
    {"--size", "WxH", "screen size (default 1280x720); the picture is its centred 16:9 area", readSize,
     [](const CaptureSettings& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }},
    {"--fps", "N", "frames per second, 1 to 240 (default 30); frame k shows k x 1000 / fps ms",
     [](const std::string& text, CaptureSettings& s) { return readNumber(text, 1, 240, s.fps); },
     [](const CaptureSettings& s) { return std::to_string(s.fps); }},
    {"--from", "MS", "first millisecond (default 0)",
     [](const std::string& text, CaptureSettings& s) { return readNumber(text, 0, endTime, s.fromMs); },
     [](const CaptureSettings& s) { return std::to_string(s.fromMs); }},
    {"--to", "MS", "end in milliseconds, exclusive (default: the end of the presentation)",
     [](const std::string& text, CaptureSettings& s) { return readNumber(text, 0, endTime, s.toMs); },
     [](const CaptureSettings& s) { return std::to_string(s.toMs); }},
    {"--timeline", "FILE", "the timeline from FILE, as vexa-inspect timeline --all writes it",
     [](const std::string& text, CaptureSettings& s) { return (s.timelineFile = text, std::string()); },
     [](const CaptureSettings& s) { return s.timelineFile; }},
    {"--song", "FILE", "the song from FILE, source or blob, in place of the compiled-in one",
     [](const std::string& text, CaptureSettings& s) { return (s.songFile = text, std::string()); },
     [](const CaptureSettings& s) { return s.songFile; }},
    {"--programs", "DIR", "the GPU programs found in DIR (NAME.hlsl, as vexa-inspect programs writes them)",
     [](const std::string& text, CaptureSettings& s) { return (s.programsDir = text, std::string()); },
     [](const CaptureSettings& s) { return s.programsDir; }},
};

}  // namespace

// The texts get their full number at once because the parser keeps a reference to each element;
// growing the vector later would move the strings away from under it.
SettingOptions::SettingOptions(CLI::App& app) : texts_(std::size(table)) {
    for (std::size_t i = 0; i < std::size(table); ++i)
        options_.push_back(app.add_option(table[i].name, texts_[i], table[i].help)->type_name(table[i].valueName));
}

// Stops at the first fault, in table order rather than command-line order; rows read before it
// have already changed `settings`.
std::string SettingOptions::read(CaptureSettings& settings) const {
    for (std::size_t i = 0; i < std::size(table); ++i) {
        // An option that was not given is skipped, since its empty text would be refused as a
        // number or would overwrite the value already there.
        if (options_[i]->count() == 0) continue;
        const std::string fault = table[i].read(texts_[i], settings);
        if (!fault.empty()) return std::string(table[i].name) + ": " + fault;
    }
    return "";
}

// Numbers are written even at their defaults: untouched settings give --size 1280x720, --fps 30,
// --from 0 and --to with `endTime`, and no file options.
std::vector<std::string> settingArguments(const CaptureSettings& settings) {
    std::vector<std::string> args;
    for (const Setting& s : table) {
        const std::string value = s.write(settings);
        if (!value.empty()) args.insert(args.end(), {s.name, value});
    }
    return args;
}

std::string settingNames() {
    std::string names;
    for (const Setting& s : table) names += std::string(s.name) + "\n";
    return names;
}

}  // namespace vexa::capture
