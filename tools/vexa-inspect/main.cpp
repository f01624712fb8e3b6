// vexa-inspect: looks at the presentation's content without drawing it.
//   scenes [N]            each scene's tree and, per pass, meshes drawn and triangles submitted
//   timeline T            the timeline entries active at T milliseconds, with progress and fade
//   card N -o card.png    title card N as an RGBA PNG
//   mesh N -o scene.obj   scene N's geometry in world space as a Wavefront OBJ
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "content/program_files.h"
#include "content/scene_builders.h"
#include "content/timeline.h"
#include "content/timeline_text.h"
#include "content/title_cards.h"
#include "tools/common/output_file.h"
#include "tools/common/png_file.h"
#include "tools/common/temporaries.h"
#include "tools/common/tool_error.h"
#include "tools/vexa-inspect/obj_export.h"
#include "tools/vexa-inspect/scene_report.h"
#include "version/program_version.h"

#if VEXA_HAVE_SCENE_TEXT
#include "scene/text/image.h"
#include "runtime/printable.h"
#endif

namespace {

using namespace vexa;

// Short local names for the shared exit codes: bad input covers wrong arguments, failure covers
// work that could not be done.
constexpr int exitBadInput = tools::kExitBadInput;
constexpr int exitFailure = tools::kExitFailure;

const char* const usage =
    "usage: vexa-inspect COMMAND ...\n"
    "  scenes [N]             print each scene's tree (or scene N's) and, per pass, the meshes\n"
    "                         drawn and the triangles submitted\n"
    "  timeline T             print the timeline entries active at T milliseconds\n"
    "  timeline --all [-o FILE]  write the whole timeline as text (what each entry shows, from,\n"
    "                         to, its parameters), the file vexa --timeline reads (default -)\n"
    "  programs -o DIR        write every GPU program text as compiled in (NAME.hlsl) and\n"
    "                         index.txt (what uses each), the folder vexa --programs reads\n"
    "  card N -o FILE.png     write title card N (1-3) as an RGBA PNG\n"
    "  mesh N -o FILE.obj     write scene N's (1-7) geometry in world space as OBJ\n"
    "                         (faces counter-clockwise from outside, with normals)\n"
    "  --version              print the version\n"
    "FILE '-' is standard output.\n";

// Prints the message and hands the code back, so a command can report and leave with a single
// `return fail(...)`.
int fail(int code, const std::string& message) {
    tools::printError("vexa-inspect", message);
    return code;
}

// A whole decimal number within [low, high], or false.
bool parseNumber(const char* text, unsigned long low, unsigned long high, unsigned long& value) {
    // strtoul accepts a sign and wraps negative values, so "-1" would become the largest unsigned
    // long; signs are refused before it runs, as are null and empty text.
    if (!text || !*text || *text == '-' || *text == '+') return false;
    // strtoul sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    value = std::strtoul(text, &end, 10);
    // The end pointer must reach the terminator, which refuses "12x". `value` is written even when
    // the result is false, so callers use it only after a true result.
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

// Reads "N -o FILE" for the card and mesh commands.
bool parseOutputArguments(int argc, char** argv, unsigned long high, unsigned long& number, std::string& path,
                          std::string& error) {
    // The five arguments are the program, the command, the number, -o and the file, in that fixed
    // order.
    if (argc != 5 || std::strcmp(argv[3], "-o") != 0) {
        error = vexa::quoted(argv[1]) + " needs a number and -o FILE";
        return false;
    }
    // Numbering starts at 1 for cards and scenes alike; `high` is the count of whichever the
    // caller offers.
    if (!parseNumber(argv[2], 1, high, number)) {
        error = vexa::quoted(argv[2]) + " is not a number from 1 to " + std::to_string(high);
        return false;
    }
    path = argv[4];
    return true;
}

int runScenes(int argc, char** argv) {
    // Without a number the loop covers every scene; with one, both ends are set to it and the loop
    // runs once.
    int first = 1, last = sceneCount;
    if (argc > 3) return fail(exitBadInput, "'scenes' takes at most one scene number");
    if (argc == 3) {
        unsigned long n;
        if (!parseNumber(argv[2], 1, sceneCount, n))
            return fail(exitBadInput, vexa::quoted(argv[2]) + " is not a scene number from 1 to 7");
        first = last = static_cast<int>(n);
    }
    for (int n = first; n <= last; ++n) {
        auto scene = buildScene(n);
        std::printf("%s\n", scene->title().c_str());
        inspect::printSceneTree(stdout, *scene);
        inspect::printPassCounts(stdout, *scene);
    }
    return 0;
}

// Describes what an entry shows, writing into the caller's buffer and returning that same buffer,
// so the result lives only as long as the buffer does. Scene and overlay numbers of zero mean
// "none": an entry with neither is a plain fade colour, and a scene wins if both are set.
const char* contentName(const TimelineEntry& e, char* buffer, std::size_t size) {
    if (e.scene)
        std::snprintf(buffer, size, "Scene %d", e.scene);
    else if (e.overlay)
        std::snprintf(buffer, size, "Title card %d", e.overlay);
    else
        std::snprintf(buffer, size, "fade colour");
    return buffer;
}

int writeTimeline(int argc, char** argv) {
    std::string path = "-";
    // Three arguments mean standard output, five must be -o and a file; other counts are refused.
    if (argc == 5 && std::strcmp(argv[3], "-o") == 0)
        path = argv[4];
    else if (argc != 3)
        return fail(exitBadInput, "'timeline --all' takes only -o FILE");
    const std::string text = writeTimelineText(compiledTimeline());
    tools::writeOutput(path, text.data(), text.size());
    // The confirmation is left out when the text itself goes to standard output, where it would
    // become part of the timeline a reader has to parse.
    if (path != "-")
        std::printf("wrote the timeline's %u entries to %s\n", compiledTimeline().count,
                    tools::printable(path).c_str());
    return 0;
}

int runTimeline(int argc, char** argv) {
    // Checked before the number is parsed, because "--all" would otherwise be refused as a
    // malformed time.
    if (argc >= 3 && std::strcmp(argv[2], "--all") == 0) return writeTimeline(argc, argv);
    unsigned long t;
    // The upper bound is the largest 32-bit value, so the narrowing below loses nothing even where
    // unsigned long has 64 bits.
    if (argc != 3 || !parseNumber(argv[2], 0, 0xFFFFFFFFul, t))
        return fail(exitBadInput, "'timeline' needs one time in milliseconds (0 to 4294967295)");
    const auto time = static_cast<std::uint32_t>(t);
    std::printf("t = %u ms\n", time);
    // A time at or past the end is a valid question with a short answer, so the command still
    // returns success.
    if (time >= endTime) {
        std::printf("  the presentation has ended (at %u ms)\n", endTime);
        return 0;
    }
    int active = 0;
    // Goes through the whole table rather than stopping at the first match, since several entries
    // can be active at once, such as a title card over a scene.
    for (std::uint32_t i = 0; i < timelineEntryCount; ++i) {
        const TimelineEntry& e = timelineEntries()[i];
        if (!isActive(e, time)) continue;
        char name[32];
        const float p = progress(e, time);
        // Entries are printed counting from 1, so table index 0 appears as entry 1. The fade is
        // worked out from the progress computed just above, not from the time.
        std::printf("  entry %u: %s, %u..%u ms, progress %.6f, fade %.6f\n", i + 1, contentName(e, name, sizeof name),
                    e.start, e.end, p, fade(e, p));
        std::printf(
            "    depth of field %g wide at %g, sky brightness %g, environment rotation (%g, %g),"
            " fades in over %g and out over %g\n",
            e.dofBlurWidth, e.dofFocalDistance, e.skyBrightness, e.envRotation[0], e.envRotation[1], e.fadeIn,
            e.fadeOut);
        ++active;
    }
    // Tells a gap in the timeline apart from output that was cut short.
    if (!active) std::printf("  no entry is active\n");
    return 0;
}

int runPrograms(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[2], "-o") != 0) return fail(exitBadInput, "'programs' needs -o DIR");
    const std::string folder = argv[3];
    std::error_code code;
    // The overload taking an error code reports failure through `code` instead of throwing a
    // filesystem_error, which main does not catch. A folder that already exists is not an error.
    std::filesystem::create_directories(folder, code);
    if (code) return fail(exitFailure, "cannot make " + tools::printable(folder) + ": " + code.message());
    // Files are written one after another, so a ToolError partway leaves the earlier ones in the
    // folder.
    for (const ProgramFileText& file : programFileTexts())
        tools::writeOutput((std::filesystem::path(folder) / file.name).string(), file.bytes.data(), file.bytes.size());
    std::printf("wrote %zu programs and index.txt to %s\n", shaders::programCount, tools::printable(argv[3]).c_str());
    return 0;
}

int runCard(int argc, char** argv) {
    unsigned long n;
    std::string path, error;
    // Arguments are checked ahead of the build switch, so a bad card number gives the bad-input
    // code even in a build without card images.
    if (!parseOutputArguments(argc, argv, titleCardCount, n, path, error)) return fail(exitBadInput, error);
#if VEXA_HAVE_SCENE_TEXT
    const TitleCardImage card = buildTitleCard(static_cast<int>(n));
    // Covers both a missing image and an image without pixels, before its bytes and size are read
    // for the PNG.
    if (!card || !card->pixels()) return fail(exitFailure, "title card " + std::to_string(n) + " could not be made");
    tools::writePng(path, card->bytes(), card->width(), card->height());
    if (path != "-")
        std::printf("wrote title card %lu (%ux%u) to %s\n", n, card->width(), card->height(),
                    tools::printable(path).c_str());
    return 0;
#else
    // Reported as a failure rather than bad input, because the request itself was well formed.
    return fail(exitFailure, "title card images not built in this build");
#endif
}

int runMesh(int argc, char** argv) {
    unsigned long n;
    std::string path, error;
    // The accepted range ends at the scene count, so the cast to int and the scene lookup below
    // get a number from 1 upwards that exists.
    if (!parseOutputArguments(argc, argv, sceneCount, n, path, error)) return fail(exitBadInput, error);
    auto scene = buildScene(static_cast<int>(n));
    inspect::exportSceneObj(*scene, path);
    if (path != "-") std::printf("wrote %s to %s\n", scene->title().c_str(), tools::printable(path).c_str());
    return 0;
}

// Picks the handler for the first argument. argv[1] must exist, which main makes sure of. Handlers
// receive the full argument list, so their own arguments begin at argv[2].
int runCommand(int argc, char** argv) {
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(usage, stdout);
        return vexa::exitAfterPrinting("vexa-inspect");
    }
    if (command == "scenes") return runScenes(argc, argv);
    if (command == "timeline") return runTimeline(argc, argv);
    if (command == "card") return runCard(argc, argv);
    if (command == "programs") return runPrograms(argc, argv);
    if (command == "mesh") return runMesh(argc, argv);
    return fail(exitBadInput, "unknown command " + vexa::quoted(command) + " (try --help)");
}

}  // namespace

int main(int argc, char** argv) {
    if (vexa::printVersionIfAsked(argc, argv, "vexa-inspect")) return vexa::exitAfterPrinting("vexa-inspect");
    // Installed before a command runs, so it is in place by the time output files are being
    // written.
    tools::installInterruptCleanup();
    // A bare call is an error and prints the usage on standard error; asking for help prints the
    // same text on standard output.
    if (argc < 2) {
        std::fputs(usage, stderr);
        return exitBadInput;
    }
    try {
        const int code = runCommand(argc, argv);
        // Done only after success, so a failed command keeps its own exit code. It sits inside the
        // try block so that a ToolError thrown here is reported like one from the command itself.
        if (code == 0) tools::finishStandardOutput();
        return code;
    } catch (const tools::ToolError& e) {
        return fail(e.exitCode(), e.what());
    }
}
