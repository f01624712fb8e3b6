#pragma once
// The command line of vexa-capture.
#include <cstdint>
#include <string>
#include <vector>

namespace vexa::capture {

struct CaptureOptions {
    std::string output;     // video file (-o), or
    std::string framesDir;  // folder of PNGs (--frames-dir)
    std::uint32_t fps = 30;
    std::uint32_t width = 1280, height = 720;
    std::uint32_t fromMs = 0;
    std::uint32_t toMs = 0;  // set to the end of the presentation by the parser
    int jobs = 0;            // renderer processes; 0 chooses from the number of cores
    int segment = 0, segments = 0;    // --segment K/N: only the K-th of N parts, video only
    std::vector<std::string> joinParts;  // --join: these parts plus the soundtrack make -o
    bool worker = false;     // renders the chunks named on stdin (started by --jobs)
    std::string chunkDir;    // where a worker writes its chunk videos
};

enum class ParseOutcome { Run, Help, BadInput };

// On BadInput `message` holds one line; on Help, the usage text.
ParseOutcome parseCaptureOptions(int argc, char** argv, CaptureOptions& options, std::string& message);

}  // namespace vexa::capture
