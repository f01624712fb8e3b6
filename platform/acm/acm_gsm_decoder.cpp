/*
 * Decodes GSM 6.10 samples with whatever codec Windows has installed. The search enumerates the
 * drivers and, for each one until a match, its formats; the callbacks hand their results back
 * through the instance pointer. The id found is cached under the mutex, and each decode then opens
 * its own driver and stream, so the lock covers the search but not the conversion. Every handle
 * opened is closed in reverse order, also when a later step fails.
 */
#include "platform/acm/acm_gsm_decoder.h"

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include <cstring>
#include <vector>

#include "platform/samples/wave_format.h"

namespace vexa::platform {

namespace {

// The rate a driver must offer to be chosen; the samples themselves may have another rate.
constexpr DWORD kWantedRate = 44100;

struct DriverSearch {
    HACMDRIVERID found = nullptr;
};

// `instance` is the address of offersGsm's `offered` flag, which is set on a match and not cleared
// by later formats.
BOOL CALLBACK onFormat(HACMDRIVERID, LPACMFORMATDETAILSA details, DWORD_PTR instance, DWORD) {
    const WAVEFORMATEX* format = details->pwfx;
    if (format->wFormatTag == WAVE_FORMAT_GSM610 && format->nChannels == 1 && format->nSamplesPerSec == kWantedRate)
        *reinterpret_cast<bool*>(instance) = true;
    return TRUE;  // every format is enumerated
}

// Opens one driver and enumerates all its formats; true when mono 44100 Hz GSM 6.10 is among them.
bool offersGsm(HACMDRIVERID id) {
    HACMDRIVER driver = nullptr;
    if (acmDriverOpen(&driver, id, 0) != MMSYSERR_NOERROR) return false;
    DWORD largest = 0;
    bool offered = false;
    // The driver states the size of its largest format, and the enumeration writes each format
    // into a buffer of that size. A size below WAVEFORMATEX would not hold the fields set next.
    if (acmMetrics(reinterpret_cast<HACMOBJ>(driver), ACM_METRIC_MAX_SIZE_FORMAT, &largest) == MMSYSERR_NOERROR &&
        largest >= sizeof(WAVEFORMATEX)) {
        std::vector<std::uint8_t> formatBytes(largest, 0);
        auto* format = reinterpret_cast<WAVEFORMATEX*>(formatBytes.data());
        format->wFormatTag = WAVE_FORMAT_UNKNOWN;
        ACMFORMATDETAILSA details{};
        details.cbStruct = sizeof details;
        details.dwFormatTag = WAVE_FORMAT_UNKNOWN;
        details.pwfx = format;
        details.cbwfx = largest;
        acmFormatEnumA(driver, &details, onFormat, reinterpret_cast<DWORD_PTR>(&offered), 0);
    }
    acmDriverClose(driver, 0);
    return offered;
}

BOOL CALLBACK onDriver(HACMDRIVERID id, DWORD_PTR instance, DWORD) {
    auto* search = reinterpret_cast<DriverSearch*>(instance);
    // The null test comes first, so once a driver matches, later ones are not opened and the first
    // match stays.
    if (search->found == nullptr && offersGsm(id)) search->found = id;
    return TRUE;
}

// 16-bit mono PCM at the source's rate.
WAVEFORMATEX pcmFormat(DWORD rate) {
    WAVEFORMATEX pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    pcm.nChannels = 1;
    pcm.nSamplesPerSec = rate;
    pcm.wBitsPerSample = 16;
    pcm.nBlockAlign = 2;
    pcm.nAvgBytesPerSec = 2 * rate;
    return pcm;
}

}  // namespace

void* AcmGsmDecoder::findDriver() const {
    std::lock_guard lock(mutex_);
    // Only a successful search is remembered; after a failed one the next call searches again, so
    // a codec installed meanwhile is found.
    if (driver_ == nullptr) {
        DriverSearch search;
        acmDriverEnum(onDriver, reinterpret_cast<DWORD_PTR>(&search), 0);
        driver_ = search.found;
    }
    return driver_;
}

bool AcmGsmDecoder::hasDriver() const { return findDriver() != nullptr; }

std::size_t AcmGsmDecoder::decodeGsm(std::span<const std::uint8_t> waveFormat, std::span<const std::uint8_t> data,
                                     std::span<std::int16_t> out) const {
    const WaveFormat header = parseWaveFormat(waveFormat);
    if (!isGsmWaveFormat(header) || data.empty() || out.empty()) return 0;
    auto id = static_cast<HACMDRIVERID>(findDriver());
    if (id == nullptr) return 0;

    // The stored header may sit anywhere in the song: copy it to an aligned place.
    alignas(8) std::uint8_t source[kWaveFormatBytes];
    std::memcpy(source, waveFormat.data(), kWaveFormatBytes);
    // The target has the source's own rate, so the codec only decompresses and does not resample.
    WAVEFORMATEX target = pcmFormat(header.sampleRate);

    HACMDRIVER driver = nullptr;
    if (acmDriverOpen(&driver, id, 0) != MMSYSERR_NOERROR) return 0;
    HACMSTREAM stream = nullptr;
    std::size_t produced = 0;
    // The non-realtime flag lets the stream open even if the driver cannot convert in real time.
    if (acmStreamOpen(&stream, driver, reinterpret_cast<WAVEFORMATEX*>(source), &target, nullptr, 0, 0,
                      ACM_STREAMOPENF_NONREALTIME) == MMSYSERR_NOERROR) {
        ACMSTREAMHEADER conversion{};
        conversion.cbStruct = sizeof conversion;
        conversion.pbSrc = const_cast<LPBYTE>(data.data());  // only read
        conversion.cbSrcLength = static_cast<DWORD>(data.size());
        conversion.pbDst = reinterpret_cast<LPBYTE>(out.data());
        conversion.cbDstLength = static_cast<DWORD>(out.size_bytes());
        if (acmStreamPrepareHeader(stream, &conversion, 0) == MMSYSERR_NOERROR) {
            // This counts bytes, not samples: 320 decoded samples give 640.
            if (acmStreamConvert(stream, &conversion, 0) == MMSYSERR_NOERROR) produced = conversion.cbDstLengthUsed;
            acmStreamUnprepareHeader(stream, &conversion, 0);
        }
        acmStreamClose(stream, 0);
    }
    acmDriverClose(driver, 0);
    return produced;
}

}  // namespace vexa::platform
