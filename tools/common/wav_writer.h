#pragma once
// Stereo 44.1 kHz WAV output through libsndfile, as 16-bit PCM or 32-bit float.
#include <cstdint>
#include <memory>
#include <string>

#include "tools/common/output_file.h"

namespace vexa::tools {

enum class WavFormat { pcm16, float32 };

class WavWriter {
public:
    // Opens a temporary file beside `path`; throws ToolError when it cannot be created.
    WavWriter(const std::string& path, WavFormat format, int channels = 2, int sampleRate = 44100);
    ~WavWriter();

    void write(const std::int16_t* samples, std::int64_t frames);
    void write(const float* samples, std::int64_t frames);
    // Closes the file and gives it its final name.
    void commit();

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    OutputFile output_;
    int channels_;
};

}  // namespace vexa::tools
