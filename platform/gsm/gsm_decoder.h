#pragma once
// GSM 6.10 decoding with libgsm in its WAV #49 packing: each 65-byte block holds two frames,
// read as 33 and then 32 bytes, and decodes to 320 samples. The Windows build fills the same
// interface with the Audio Compression Manager.
#include "platform/samples/sample_services.h"

namespace vexa::platform {

class GsmDecoder : public SampleDecoder {
public:
    // Decodes whole 65-byte blocks in order with one codec state, as a conversion stream does.
    // - A header that is not mono GSM 6.10 in 65-byte blocks of 320 samples at a nonzero rate
    //   (tag other than 49, other block alignment or block size, two channels, rate 0) decodes
    //   nothing: 0 bytes, the buffer stays zero (silence), as a refused conversion would.
    // - A trailing partial block is ignored; a block that does not fit is cut at the end of `out`.
    std::size_t decodeGsm(std::span<const std::uint8_t> waveFormat, std::span<const std::uint8_t> data,
                          std::span<std::int16_t> out) const override;
};

}  // namespace vexa::platform
