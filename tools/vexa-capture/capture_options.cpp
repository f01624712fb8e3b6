/*
 * Turns argv into a CaptureOptions plus one message. CLI11 fills the fields and checks what
 * concerns a single option; the size and the segment arrive as raw text, which validate() parses
 * before it checks how the options combine. The first problem found becomes the message, and an
 * empty message after parsing is what lets the capture run.
 */
#include "tools/vexa-capture/capture_options.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdlib>

#include "content/timeline.h"
#include "tools/vexa-capture/ffmpeg_encoder.h"

namespace vexa::capture {

namespace {

constexpr std::uint32_t maxSide = 8192;

// At most five digits keeps the value at 99999 or less, so the cast to 32 bits loses nothing. The
// digit test also refuses a sign, which strtoul would accept and wrap: "-16" fails here.
bool parseSide(const std::string& text, std::uint32_t& value) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
    return value >= 16 && value <= maxSide;
}

// Splits at the first 'x', so in "1280x720x2" the second part is "720x2" and fails the digit test.
// `width` may already be overwritten when the height is refused.
bool parseSize(const std::string& text, std::uint32_t& width, std::uint32_t& height) {
    const std::size_t x = text.find('x');
    return x != std::string::npos && parseSide(text.substr(0, x), width) && parseSide(text.substr(x + 1), height);
}

bool parseSegment(const std::string& text, int& k, int& n) {
    const std::size_t slash = text.find('/');
    // Nine characters in all leave at most seven digits for either number, so atoi cannot
    // overflow. "3/8" gives k = 3 and n = 8; "0/8" and "9/8" pass this test and fail the range
    // check below.
    if (slash == std::string::npos || slash == 0 || slash + 1 == text.size() || text.size() > 9 ||
        text.find_first_not_of("0123456789/") != std::string::npos || text.find('/', slash + 1) != std::string::npos)
        return false;
    k = std::atoi(text.substr(0, slash).c_str());
    n = std::atoi(text.substr(slash + 1).c_str());
    return k >= 1 && k <= n;
}

std::string validate(CaptureOptions& o, const std::string& size, const std::string& segment) {
    if (o.worker) {
        // Equal emptiness means both folders or neither were given; exactly one must be.
        if (o.chunkDir.empty() == o.framesDir.empty()) return "--worker needs either --chunk-dir or --frames-dir";
    } else if (o.output.empty() == o.framesDir.empty()) {
        return "give either -o FILE or --frames-dir DIR";
    }
    // Without --segment, `segments` stays 0, which is how the --join check below tells that it was
    // not given.
    if (!segment.empty() && !parseSegment(segment, o.segment, o.segments))
        return "--segment: '" + segment + "' is not K/N with 1 <= K <= N";
    if (!o.joinParts.empty()) {
        if (o.output.empty()) return "--join needs -o FILE";
        if (o.segments > 0) return "--join and --segment do not go together";
    }
    // Has to come before the check for even sides, which reads the parsed width and height.
    if (!parseSize(size, o.width, o.height))
        return "--size: '" + size + "' is not WxH with sides from 16 to " + std::to_string(maxSide);
    if (!o.output.empty()) {
        if (containerFor(o.output).empty()) return "-o: '" + o.output + "' does not end in .mp4, .mkv or .mov";
        // The chunks are encoded as yuv420p, which stores colour at half the width and height, so
        // odd sides do not fit. PNGs may have them.
        if (o.width % 2 != 0 || o.height % 2 != 0) return "--size: a video needs even width and height";
    }
    if (o.toMs > endTime) return "--to: the presentation ends at " + std::to_string(endTime) + " ms";
    // Also refuses an empty range: --from may itself equal endTime, which is then not before --to.
    if (o.fromMs >= o.toMs) return "--from must be before --to";
    return "";
}

}  // namespace

ParseOutcome parseCaptureOptions(int argc, char** argv, CaptureOptions& o, std::string& message) {
    CLI::App app{"vexa-capture: renders the presentation offline, frame by frame, to a video or to PNGs",
                 "vexa-capture"};
    app.footer("vexa-capture --version prints the version.");
    std::string size = "1280x720";
    std::string segment;
    // Set before parsing, so that leaving out --to means the end of the presentation; the default
    // of 0 would fail the check of --from against --to.
    o.toMs = endTime;
    app.add_option("-o,--output", o.output, "video file to write (.mp4, .mkv or .mov), with the soundtrack");
    app.add_option("--frames-dir", o.framesDir, "write frame_NNNNNN.png files to this folder instead (no sound)");
    app.add_option("--fps", o.fps, "frames per second (default 30); frame k shows k x 1000 / fps ms")
        ->check(CLI::Range(1u, 240u));
    app.add_option("--size", size, "screen size WxH (default 1280x720); the picture is its centred 16:9 area");
    app.add_option("--from", o.fromMs, "first millisecond (default 0)")->check(CLI::Range(0u, endTime));
    app.add_option("--to", o.toMs, "end in milliseconds, exclusive (default " + std::to_string(endTime) + ")");
    app.add_option("-j,--jobs", o.jobs,
                   "renderer processes sharing the work (default: one per 5 cores); the result does not depend on it")
        ->check(CLI::Range(1, 256));
    app.add_option("--segment", segment,
                   "K/N: only the K-th of N consecutive parts, video only (for capturing on several machines)");
    app.add_option("--join", o.joinParts,
                   "PART...: join parts made with --segment 1/N ... N/N (same --fps, --from, --to) and the "
                   "soundtrack into -o")
        ->check(CLI::ExistingFile);
    // An empty group name keeps an option out of the help text; these two are for the processes
    // the capture starts itself.
    app.add_flag("--worker", o.worker)->group("");
    app.add_option("--chunk-dir", o.chunkDir)->group("");
    try {
        // CallForHelp derives from ParseError, so its handler must come first or --help would be
        // reported as bad input.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        message = app.help();
        return ParseOutcome::Help;
    } catch (const CLI::ParseError& e) {
        message = std::string(e.what()) + " (see vexa-capture --help)";
        return ParseOutcome::BadInput;
    }
    message = validate(o, size, segment);
    return message.empty() ? ParseOutcome::Run : ParseOutcome::BadInput;
}

}  // namespace vexa::capture
