/*
 * Checks the wave format header, then turns GSM blocks into 16-bit samples through one libgsm
 * state that lives for a single call.
 */
#include "platform/gsm/gsm_decoder.h"

#include <gsm.h>

#include <algorithm>
#include <array>

#include "platform/samples/wave_format.h"

namespace vexa::platform {

std::size_t GsmDecoder::decodeGsm(std::span<const std::uint8_t> waveFormat, std::span<const std::uint8_t> data,
                                  std::span<std::int16_t> out) const {
    if (!isGsmWaveFormat(parseWaveFormat(waveFormat))) return 0;
    gsm handle = gsm_create();
    if (!handle) return 0;
    int wav49 = 1;
    gsm_option(handle, GSM_OPT_WAV49, &wav49);

    std::size_t written = 0;
    std::array<gsm_byte, kGsmBlockBytes> block{};
    std::array<gsm_signal, kGsmBlockSamples> pcm{};
    for (std::size_t at = 0; at + kGsmBlockBytes <= data.size() && written < out.size(); at += kGsmBlockBytes) {
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), kGsmBlockBytes, block.begin());
        // The second frame starts at byte 33 and fills samples 160 to 319. If either frame fails,
        // the whole block is dropped and earlier blocks are kept.
        if (gsm_decode(handle, block.data(), pcm.data()) < 0 ||
            gsm_decode(handle, block.data() + 33, pcm.data() + 160) < 0)
            break;
        // With room for 500 samples, the first block gives 320 and the second 180.
        const std::size_t count = std::min<std::size_t>(kGsmBlockSamples, out.size() - written);
        std::copy_n(pcm.begin(), count, out.begin() + static_cast<std::ptrdiff_t>(written));
        written += count;
    }
    gsm_destroy(handle);
    // The result counts bytes, two per sample.
    return written * 2;
}

}  // namespace vexa::platform
