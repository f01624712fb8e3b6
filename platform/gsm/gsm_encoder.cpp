/*
 * Turns sound files into GSM sample files and reads those back. gsmEncodeWav runs the whole path:
 * readWavMono checks the size limits and mixes to mono, encodeGsm packs the samples into blocks,
 * and the header and blocks go to a temporary file that is renamed into place. readGsmFile takes
 * the opposite direction but stops at the packed data, without decoding it. Failures come back as
 * false plus a message passed through setError.
 */
#include "platform/gsm/gsm_encoder.h"

#include <gsm.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/samples/sample_services.h"
#include "platform/files/bounded_file.h"

namespace vexa::platform {

namespace {

// Callers may pass a null error when they want only the true or false result.
void setError(std::string* error, const std::string& message) {
    if (error) *error = message;
}

}  // namespace

GsmEncoded encodeGsm(std::span<const std::int16_t> pcm, std::uint32_t sampleRate) {
    GsmEncoded result;
    result.waveFormat = gsmWaveFormat(sampleRate);
    result.sampleRate = sampleRate;
    result.inputSamples = static_cast<std::uint32_t>(pcm.size());
    // Rounds up, so a partial last block still gets its 65 bytes: 321 samples make 2 blocks, 130
    // bytes and 640 decoded samples. Empty input makes 0 blocks.
    const std::size_t blocks = (pcm.size() + kGsmBlockSamples - 1) / kGsmBlockSamples;
    result.decodedSamples = static_cast<std::uint32_t>(blocks * kGsmBlockSamples);
    result.data.resize(blocks * kGsmBlockBytes);

    gsm handle = gsm_create();
    if (!handle) return result;
    int wav49 = 1;
    // Has to be set before the first frame, because it changes how the codec packs its output.
    gsm_option(handle, GSM_OPT_WAV49, &wav49);
    std::array<gsm_signal, kGsmBlockSamples> frame{};
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t start = b * kGsmBlockSamples;
        const std::size_t count = std::min<std::size_t>(kGsmBlockSamples, pcm.size() - start);
        // Clears the previous block's samples, which would otherwise follow the end of a short
        // last block.
        frame.fill(0);
        std::copy_n(pcm.begin() + static_cast<std::ptrdiff_t>(start), count, frame.begin());
        gsm_byte* out = result.data.data() + b * kGsmBlockBytes;
        // A frame is 260 bits, or 32.5 bytes, so the codec holds back half a byte here and puts it
        // at the start of the second call's output. The two calls must stay paired and in this
        // order.
        gsm_encode(handle, frame.data(), out);             // 32 bytes
        gsm_encode(handle, frame.data() + 160, out + 32);  // 33 bytes
    }
    gsm_destroy(handle);
    return result;
}

bool readWavMono(const std::string& path, std::vector<std::int16_t>& pcm, std::uint32_t& sampleRate,
                 std::string* error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        // No handle exists after a failed open, so libsndfile is asked for its global error
        // through a null pointer.
        setError(error, "cannot read sound file " + path + ": " + sf_strerror(nullptr));
        return false;
    }
    const sf_count_t frames = info.frames;
    const int channels = info.channels;
    // Closes the file as well, so the checks below can return straight from it.
    const auto refuse = [&](const std::string& why) {
        sf_close(file);
        setError(error, path + ": " + why);
        return false;
    };
    if (frames <= 0) return refuse("no samples");
    if (channels < 1 || info.samplerate <= 0)
        return refuse("unsupported sound file (" + std::to_string(channels) + " channels at " +
                      std::to_string(info.samplerate) + " Hz)");
    // Checked before pcm.reserve, which takes its size from the frame count the file claims.
    if (frames > static_cast<sf_count_t>(kMaxDecodedSamples))
        return refuse(std::to_string(frames) + " frames, more than " + std::to_string(kMaxDecodedSamples) +
                      ", the limit for one sample");
    // Decoding costs frames x channels, whatever the mix down keeps: checked before any of it.
    const std::uint64_t decoded = static_cast<std::uint64_t>(frames) * static_cast<std::uint64_t>(channels);
    if (decoded > kMaxSongDecodedSamples)
        return refuse(std::to_string(frames) + " frames of " + std::to_string(channels) + " channels decode to " +
                      std::to_string(decoded) + " samples, more than " + std::to_string(kMaxSongDecodedSamples) +
                      ", the limit for one song's samples");
    // Read in blocks and mixed down on the way, so only the mono result is held.
    constexpr sf_count_t kBlockFrames = 4096;
    std::vector<short> interleaved(static_cast<std::size_t>(kBlockFrames) * static_cast<std::size_t>(channels));
    pcm.clear();
    pcm.reserve(static_cast<std::size_t>(frames));
    sf_count_t got = 0;
    // The file may hold fewer frames than its header says; a read that returns 0 or less ends the
    // loop, and what was read so far is kept.
    while (static_cast<sf_count_t>(pcm.size()) < frames &&
           (got = sf_readf_short(file, interleaved.data(),
                                 std::min(kBlockFrames, frames - static_cast<sf_count_t>(pcm.size())))) > 0) {
        for (sf_count_t i = 0; i < got; ++i) {
            long sum = 0;
            for (int c = 0; c < channels; ++c) sum += interleaved[static_cast<std::size_t>(i) * channels + c];
            // An average of 16-bit values fits in 16 bits again, so the cast loses nothing. Halves
            // round away from zero: 3 and 4 give 4, -3 and -4 give -4.
            pcm.push_back(static_cast<std::int16_t>(std::lround(static_cast<double>(sum) / channels)));
        }
    }
    sf_close(file);
    sampleRate = static_cast<std::uint32_t>(info.samplerate);
    // Reached when the header promised frames but not one could be read.
    if (pcm.empty()) {
        setError(error, path + ": no samples");
        return false;
    }
    return true;
}

bool gsmEncodeWav(const std::string& inWav, const std::string& outPath, std::string* error, GsmEncoded* info) {
    std::vector<std::int16_t> pcm;
    std::uint32_t rate = 0;
    if (!readWavMono(inWav, pcm, rate, error)) return false;
    GsmEncoded encoded = encodeGsm(pcm, rate);

    // Sits beside the target, so the rename stays within one directory and a failed write does not
    // touch an existing outPath.
    const std::string temporary = outPath + ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(encoded.waveFormat.data()), encoded.waveFormat.size());
        out.write(reinterpret_cast<const char*>(encoded.data.data()),
                  static_cast<std::streamsize>(encoded.data.size()));
        // Closed before the test, because buffered bytes may fail only when flushed. A failed open
        // or write also still shows in the stream state here.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            setError(error, "cannot write " + outPath);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, outPath, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        setError(error, "cannot write " + outPath);
        return false;
    }
    if (info) {
        // Only the header, the lengths and the rate are handed over.
        encoded.data.clear();
        *info = std::move(encoded);
    }
    return true;
}

bool readGsmFile(const std::string& path, GsmEncoded& encoded, std::string* error) {
    // The header and the whole blocks of the longest sample a song may hold.
    constexpr std::size_t limit = kWaveFormatBytes +
                                  std::size_t{kMaxDecodedSamples} / kGsmBlockSamples * kGsmBlockBytes;
    std::vector<std::uint8_t> bytes;
    switch (readFileUpTo(path, limit, bytes)) {
    case BoundedRead::Read: break;
    case BoundedRead::TooLarge:
        setError(error, path + ": larger than " + std::to_string(limit) + " bytes, the limit for a GSM file (" +
                            std::to_string(kMaxDecodedSamples) + " samples, the longest sample)");
        return false;
    case BoundedRead::CannotOpen:
    case BoundedRead::Failed: setError(error, "cannot read " + path); return false;
    }
    // Must come before the header is parsed and copied, since both need its 20 bytes.
    if (bytes.size() < kWaveFormatBytes) {
        setError(error, path + ": shorter than the 20-byte wave format header");
        return false;
    }
    const WaveFormat format = parseWaveFormat(bytes);
    if (!isGsmWaveFormat(format)) {
        setError(error, path + ": not mono GSM 6.10 (format tag 49, 65-byte blocks of 320 samples)");
        return false;
    }
    // The output is filled only after the checks have passed, so a refused file leaves encoded as
    // it was.
    std::copy_n(bytes.begin(), kWaveFormatBytes, encoded.waveFormat.begin());
    encoded.data.assign(bytes.begin() + kWaveFormatBytes, bytes.end());
    encoded.sampleRate = format.sampleRate;
    // Dividing first leaves a trailing partial block out of the count: 150 bytes are 2 whole
    // blocks, so 640 samples.
    encoded.decodedSamples = static_cast<std::uint32_t>(encoded.data.size() / kGsmBlockBytes * kGsmBlockSamples);
    // The file does not record the length before padding, so the decoded length takes its place.
    encoded.inputSamples = encoded.decodedSamples;
    return true;
}

}  // namespace vexa::platform
