#pragma once
// Stereo 44.1 kHz WAV output through libsndfile, as 16-bit PCM or 32-bit float. The bytes
// depend on the samples alone (no PEAK chunk, whose timestamp would differ from run to run).
// Data past the 32-bit size fields of a WAV file (4 GiB) is written as RF64.
#include <cstdint>
#include <memory>
#include <string>

#include "tools/common/output_file.h"

namespace vexa::tools {

enum class WavFormat { pcm16, float32 };

class WavWriter {
public:
    // Opens a temporary file beside `path` for about `expectedFrames` frames (which choose WAV
    // or RF64); throws ToolError when it cannot be created.
    WavWriter(const std::string& path, WavFormat format, std::int64_t expectedFrames, int channels = 2,
              int sampleRate = 44100);
    ~WavWriter();

    void write(const std::int16_t* samples, std::int64_t frames);
    void write(const float* samples, std::int64_t frames);
    // Closes the file and gives it its final name.
    void commit();

    // Whether `frames` frames need RF64: their data and the header pass 4 GiB.
    static bool needsRf64(std::int64_t frames, WavFormat format, int channels = 2);

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    void count(std::int64_t frames);

    OutputFile output_;
    int channels_;
    WavFormat format_;
    bool rf64_ = false;
    std::int64_t written_ = 0;
};

}  // namespace vexa::tools
