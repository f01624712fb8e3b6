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

bool WavWriter::needsRf64(std::int64_t frames, WavFormat format, int channels) {
    const std::int64_t bytesPerFrame = channels * (format == WavFormat::pcm16 ? 2 : 4);
    constexpr std::int64_t headerAllowance = 1024;  // RIFF, fmt, fact and data chunk headers
    return frames > (std::int64_t{0xFFFFFFFF} - headerAllowance) / bytesPerFrame;
}

WavWriter::WavWriter(const std::string& path, WavFormat format, std::int64_t expectedFrames, int channels,
                     int sampleRate)
    : handle_(std::make_unique<Handle>()), output_(path), channels_(channels), format_(format),
      rf64_(needsRf64(expectedFrames, format, channels)) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = (rf64_ ? SF_FORMAT_RF64 : SF_FORMAT_WAV) |
                  (format == WavFormat::pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    handle_->file = sf_open(output_.temporaryPath().c_str(), SFM_WRITE, &info);
    if (!handle_->file) throw failure("cannot create " + path + ": " + sf_strerror(nullptr));
    // A PEAK chunk carries the time of writing: two renders of one song would differ.
    sf_command(handle_->file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Floats are written as they are: no normalisation, no clipping.
    sf_command(handle_->file, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
    sf_command(handle_->file, SFC_SET_CLIPPING, nullptr, SF_FALSE);
}

WavWriter::~WavWriter() = default;

// A WAV file's size fields would wrap: more frames than announced never pass silently.
void WavWriter::count(std::int64_t frames) {
    written_ += frames;
    if (!rf64_ && needsRf64(written_, format_, channels_))
        throw failure("cannot write " + output_.finalPath() + ": more than 4 GiB of data for a WAV file");
}

void WavWriter::write(const std::int16_t* samples, std::int64_t frames) {
    count(frames);
    if (sf_writef_short(handle_->file, samples, frames) != frames)
        throw failure("cannot write " + output_.finalPath() + ": " + sf_strerror(handle_->file));
}

void WavWriter::write(const float* samples, std::int64_t frames) {
    count(frames);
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
