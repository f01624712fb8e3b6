#pragma once
// The command line of vexa-capture: the settings every renderer shares (capture_settings.h)
// and what this run does with them.
#include <string>
#include <vector>

#include "tools/vexa-capture/capture_settings.h"

namespace vexa::capture {

struct CaptureOptions {
    CaptureSettings settings;
    std::string output;                  // video file (-o), or
    std::string framesDir;               // folder of PNGs (--frames-dir)
    int jobs = 0;                        // renderer processes; 0 chooses from the number of cores
    int segment = 0, segments = 0;       // --segment K/N: only the K-th of N parts, video only
    std::vector<std::string> joinParts;  // --join: these parts plus the soundtrack make -o
    bool worker = false;                 // renders the chunks named on stdin (started by --jobs)
    std::string chunkDir;                // where a worker writes its chunk videos
    bool printSchedule = false;          // prints the frame and chunk counts (for capture-cluster.sh)
};

enum class ParseOutcome { Run, Help, BadInput };

// On BadInput `message` holds one line; on Help, the usage text (or, for --print-settings,
// the settings' option names).
ParseOutcome parseCaptureOptions(int argc, char** argv, CaptureOptions& options, std::string& message);

}  // namespace vexa::capture
