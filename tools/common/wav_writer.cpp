#include "tools/common/wav_writer.h"

#include <sndfile.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/common/tool_error.h"

namespace vexa::tools {
namespace {

std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// libsndfile gives a float RF64 file a PEAK chunk whatever SFC_SET_ADD_PEAK_CHUNK says, and the
// chunk holds the time of writing: that time is set to 0 in the closed file. The chunks before
// the sample data are walked from the start; anything unexpected leaves the file as it is.
void clearPeakTime(const std::string& path, const std::string& name) {
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) throw failure("cannot write " + name + ": " + std::strerror(errno));
    long offset = 12;  // past "RF64", its size and "WAVE"
    bool ok = true;
    for (int chunk = 0; chunk < 16 && ok; ++chunk) {
        std::array<unsigned char, 8> header{};
        if (std::fseek(f, offset, SEEK_SET) != 0 || std::fread(header.data(), 1, 8, f) != 8) break;
        if (std::memcmp(header.data(), "data", 4) == 0) break;
        if (std::memcmp(header.data(), "PEAK", 4) == 0) {
            const unsigned char zero[4] = {};
            // version (4 bytes), then the time
            ok = std::fseek(f, offset + 12, SEEK_SET) == 0 && std::fwrite(zero, 1, 4, f) == 4;
            break;
        }
        const std::uint32_t size = le32(header.data() + 4);
        offset += 8 + static_cast<long>(size) + static_cast<long>(size & 1);
    }
    if (std::fclose(f) != 0) ok = false;
    if (!ok) throw failure("cannot write " + name + ": " + std::strerror(errno));
}

}  // namespace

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
    : handle_(std::make_unique<Handle>()),
      output_(path),
      channels_(channels),
      format_(format),
      rf64_(needsRf64(expectedFrames, format, channels)) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = (rf64_ ? SF_FORMAT_RF64 : SF_FORMAT_WAV) |
                  (format == WavFormat::pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    handle_->file = sf_open(output_.temporaryPath().c_str(), SFM_WRITE, &info);
    if (!handle_->file) throw failure("cannot create " + path + ": " + sf_strerror(nullptr));
    // A PEAK chunk carries the time of writing: two renders of one song would differ. (RF64
    // keeps it; `commit` clears its time.)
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
    if (rf64_ && format_ == WavFormat::float32) clearPeakTime(output_.temporaryPath(), output_.finalPath());
    output_.commit();
}

}  // namespace vexa::tools
