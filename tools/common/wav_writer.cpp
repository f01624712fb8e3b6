#include "tools/common/wav_writer.h"

#include <sndfile.h>

#include "tools/common/tool_error.h"

namespace vexa::tools {

struct WavWriter::Handle {
    SNDFILE* file = nullptr;
    ~Handle() {
        if (file) sf_close(file);
    }
};

WavWriter::WavWriter(const std::string& path, WavFormat format, int channels, int sampleRate)
    : handle_(std::make_unique<Handle>()), output_(path), channels_(channels) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | (format == WavFormat::pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    handle_->file = sf_open(output_.temporaryPath().c_str(), SFM_WRITE, &info);
    if (!handle_->file) throw failure("cannot create " + path + ": " + sf_strerror(nullptr));
    // Floats are written as they are: no normalisation, no clipping.
    sf_command(handle_->file, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
    sf_command(handle_->file, SFC_SET_CLIPPING, nullptr, SF_FALSE);
}

WavWriter::~WavWriter() = default;

void WavWriter::write(const std::int16_t* samples, std::int64_t frames) {
    if (sf_writef_short(handle_->file, samples, frames) != frames)
        throw failure("cannot write " + output_.finalPath() + ": " + sf_strerror(handle_->file));
}

void WavWriter::write(const float* samples, std::int64_t frames) {
    if (sf_writef_float(handle_->file, samples, frames) != frames)
        throw failure("cannot write " + output_.finalPath() + ": " + sf_strerror(handle_->file));
}

void WavWriter::commit() {
    const int status = sf_close(handle_->file);
    handle_->file = nullptr;
    if (status != 0) throw failure("cannot write " + output_.finalPath() + ": " + sf_error_number(status));
    output_.commit();
}

}  // namespace vexa::tools
