#pragma once
// Float samples to the 16-bit samples a listener hears, with the song's master volume.
#include <cstdint>

namespace vexa::audio {

// trunc(volume * x * 127), the product of the integer volume and the float sample taken in
// single precision and the factor 127 in double; clamped to the 16-bit range. NaN gives 0.
inline std::int16_t toPcm16(float x, std::uint8_t volume) {
    const double v = static_cast<double>(static_cast<float>(volume) * x) * 127.0;
    if (!(v == v)) return 0;
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return static_cast<std::int16_t>(static_cast<int>(v));
}

inline void convertToPcm16(const float* in, std::int16_t* out, int count, std::uint8_t volume) {
    for (int i = 0; i < count; ++i) out[i] = toPcm16(in[i], volume);
}

}  // namespace vexa::audio
