#pragma once
// GSM 6.10 decoding through the Audio Compression Manager: the first installed driver
// that offers mono GSM 6.10 at 44100 Hz converts the whole sample to 16-bit PCM in one call.
#include <mutex>

#include "platform/samples/sample_services.h"

namespace vexa::platform {

class AcmGsmDecoder : public SampleDecoder {
public:
    // Decodes `data` as described by the 20-byte wave format header into `out` (zero-filled
    // by the caller) and returns the bytes of PCM the conversion produced.
    // - A header that is not mono GSM 6.10 in 65-byte blocks of 320 samples at a nonzero
    //   rate decodes nothing (0 bytes), as on the other platforms.
    // - No driver, a refused stream or a failed conversion: 0 bytes, `out` stays silent.
    std::size_t decodeGsm(std::span<const std::uint8_t> waveFormat, std::span<const std::uint8_t> data,
                          std::span<std::int16_t> out) const override;

    // The driver search on its own: true when an installed driver offers the format.
    bool hasDriver() const;

private:
    // Once a driver has been found it is kept for the life of the decoder.
    void* findDriver() const;

    mutable std::mutex mutex_;
    mutable void* driver_ = nullptr;  // HACMDRIVERID
};

}  // namespace vexa::platform
