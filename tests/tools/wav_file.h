#pragma once
// Reads the WAV files the tools write, as they stored them.
#include <sndfile.h>

#include <string>
#include <vector>

namespace vexa::testing {

struct Wav {
    SF_INFO info{};
    std::vector<float> samples;  // as floats: 16-bit data is read scaled to +-1
    std::vector<short> pcm;
};

inline Wav readWav(const std::string& path) {
    Wav wav;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &wav.info);
    if (!f) return wav;
    wav.samples.resize(static_cast<std::size_t>(wav.info.frames) * wav.info.channels);
    sf_command(f, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
    if ((wav.info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16) {
        wav.pcm.resize(wav.samples.size());
        sf_readf_short(f, wav.pcm.data(), wav.info.frames);
    } else {
        sf_readf_float(f, wav.samples.data(), wav.info.frames);
    }
    sf_close(f);
    return wav;
}

}  // namespace vexa::testing
