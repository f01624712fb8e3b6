/*
 * Turns the command line of the capture tool into options the rest of the program can act on, or
 * into one message for the user. CLI11 collects the raw texts, the shared settings are read
 * through their own table, and a last pass checks which options may stand together. The first
 * fault found ends the work, and its text alone decides between running and refusing.
 */
#include "tools/vexa-capture/capture_options.h"

#include <CLI/CLI.hpp>

#include <cstdlib>

#include "tools/vexa-capture/ffmpeg_encoder.h"
#include "runtime/printable.h"

namespace vexa::capture {

namespace {

// Accepts two runs of digits around a single slash, so "3/8" gives k = 3 and n = 8, while "0/4"
// and "5/4" fail the range check. The limit of 9 characters leaves at most 7 digits on a side,
// which `atoi` can hold in an int.
bool parseSegment(const std::string& text, int& k, int& n) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == text.size() || text.size() > 9 ||
        text.find_first_not_of("0123456789/") != std::string::npos || text.find('/', slash + 1) != std::string::npos)
        return false;
    k = std::atoi(text.substr(0, slash).c_str());
    n = std::atoi(text.substr(slash + 1).c_str());
    return k >= 1 && k <= n;
}

// Returns "" or the first fault. It needs `o.settings` already read, because the size and time
// checks use the final values.
std::string validate(CaptureOptions& o, const std::string& segment, const std::string& jobs) {
    const CaptureSettings& s = o.settings;
    std::uint32_t jobCount = 0;
    if (!jobs.empty()) {
        if (const std::string fault = readNumber(jobs, 1, 256, jobCount); !fault.empty()) return "--jobs: " + fault;
        o.jobs = static_cast<int>(jobCount);
    }
    if (o.printSchedule) {
        if (!o.output.empty() || !o.framesDir.empty() || !segment.empty() || !o.joinParts.empty() || o.worker)
            return "--print-schedule: no -o, --frames-dir, --segment, --join or --worker (the settings, and --jobs, only)";
    } else if (o.worker) {
        // Equal emptiness means both or neither were given; exactly one must be set. The same test
        // guards -o and --frames-dir below.
        if (o.chunkDir.empty() == o.framesDir.empty()) return "--worker needs either --chunk-dir or --frames-dir";
    } else if (o.output.empty() == o.framesDir.empty()) {
        return "give either -o FILE or --frames-dir DIR";
    }
    if (!segment.empty() && !parseSegment(segment, o.segment, o.segments))
        return "--segment: " + vexa::quoted(segment) + " is not K/N with 1 <= K <= N";
    if (!o.joinParts.empty()) {
        if (o.output.empty()) return "--join needs -o FILE";
        // `segments` is above 0 only once `parseSegment` has accepted a --segment, so this check
        // has to follow that one.
        if (o.segments > 0) return "--join and --segment do not go together";
    }
    if (!o.output.empty()) {
        if (containerFor(o.output).empty())
            return "-o: " + vexa::quoted(o.output) + " does not end in .mp4, .mkv or .mov";
        if (s.width % 2 != 0 || s.height % 2 != 0) return "--size: a video needs even width and height";
    }
    if (s.fromMs >= s.toMs) return "--from must be before --to";
    return "";
}

}  // namespace

ParseOutcome parseCaptureOptions(int argc, char** argv, CaptureOptions& o, std::string& message) {
    CLI::App app{"vexa-capture: renders the presentation offline, frame by frame, to a video or to PNGs",
                 "vexa-capture"};
    app.footer("vexa-capture --version prints the version.");
    std::string segment, jobs;
    bool printSettings = false;
    app.add_option("-o,--output", o.output, "video file to write (.mp4, .mkv or .mov), with the soundtrack");
    app.add_option("--frames-dir", o.framesDir, "write frame_NNNNNN.png files to this folder instead (no sound)");
    // The parser writes into this object during `app.parse`, so it has to stay alive until
    // `settings.read` is done.
    const SettingOptions settings(app);
    app.add_option("-j,--jobs", jobs,
                   "renderer processes sharing the work, 1 to 256 (default: one per 5 cores); the result does not "
                   "depend on it")
        ->type_name("N");
    app.add_option("--segment", segment,
                   "K/N: only the K-th of N consecutive parts, video only (for capturing on several machines)");
    app.add_option("--join", o.joinParts,
                   "PART...: join parts made with --segment 1/N ... N/N (same settings) and the soundtrack into -o")
        ->check(CLI::ExistingFile);
    // An empty group name keeps an option out of the help text while it still parses.
    app.add_flag("--worker", o.worker)->group("");
    app.add_option("--chunk-dir", o.chunkDir)->group("");
    app.add_flag("--print-settings", printSettings)->group("");
    app.add_flag("--print-schedule", o.printSchedule)->group("");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // `CallForHelp` derives from `ParseError`, so it must be caught first or --help would be
        // reported as bad input.
        message = app.help();
        return ParseOutcome::Help;
    } catch (const CLI::ParseError& e) {
        message = std::string(e.what()) + " (see vexa-capture --help)";
        return ParseOutcome::BadInput;
    }
    // Answered before any value is checked, so it works without -o or --frames-dir.
    if (printSettings) {
        message = settingNames();
        return ParseOutcome::Help;
    }
    message = settings.read(o.settings);
    if (message.empty()) message = validate(o, segment, jobs);
    return message.empty() ? ParseOutcome::Run : ParseOutcome::BadInput;
}

}  // namespace vexa::capture
