/*
 * Replaces compiled-in content with files named in the settings and test-compiles replacement GPU
 * programs. Every refused file ends in the same kind of error, bad input with its location in
 * front.
 */
#include "tools/vexa-capture/capture_sources.h"

#include <string>

#include "content/startup_build.h"
#include "content/timeline_file.h"
#include "gpu/graphics_device.h"
#include "synth/source/song_file.h"
#include "tools/common/tool_error.h"

namespace vexa::capture {

namespace {

// A located message is printed as a compiler prints it, without the program's name.
tools::ToolError refused(const std::string& message) { return tools::ToolError(tools::kExitBadInput, message, true); }

}  // namespace

// A timeline or song that is not named leaves that member of `sources` untouched. The first
// refused file throws, so later ones are not read.
void loadSources(const CaptureSettings& settings, CaptureSources& sources) {
    std::string error;
    if (!settings.timelineFile.empty() && !loadTimelineFile(settings.timelineFile, sources.timeline, error))
        throw refused(error);
    if (!settings.songFile.empty() && !synth::source::loadSongFile(settings.songFile, sources.song, error))
        throw refused(error);
    sources.programs = ProgramFiles(settings.programsDir);
    if (!sources.programs.load(error)) throw refused(error);
}

void checkPrograms(const ProgramFiles& programs) {
    bool any = false;
    // Looks for a program from the folder first, so a capture without any needs no graphics device
    // here.
    for (const shaders::ProgramRow& row : shaders::programs()) any = any || programs.fromFolder(row.id);
    if (!any) return;
    GraphicsDevice device;
    std::string error;
    if (!device.createHeadless(64, 36, error)) throw tools::failure("no graphics device: " + error);
    for (const shaders::ProgramRow& row : shaders::programs()) {
        if (!programs.fromFolder(row.id)) continue;
        // The trial object lasts for one round of the loop; only whether it compiled matters, and
        // the log becomes the message.
        StartupBuild::ProgramObject trial;
        std::string log;
        if (!StartupBuild::compileTrial(device, row.id, programs.text(row.id), trial, log))
            throw refused(locatedCompilerMessage(programs.path(row.id), log));
    }
    device.destroy();
}

}  // namespace vexa::capture
