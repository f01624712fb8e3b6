/*
 * Plays queued MIDI through a device and adds the result to 16-bit stereo frames that already hold
 * sound. Each call first empties the MIDI queue into the device, then renders in chunks that fit
 * the buffers allocated at construction.
 */
#include "tools/vexa-song/live_instrument.h"

#include <algorithm>

#include "audio/sample_conversion.h"

namespace vexa::tools::song {

namespace {
constexpr int kChunk = 4096;
constexpr std::uint8_t kVolume = 254;  // a song's master volume before its control track sets one
}  // namespace

LiveInstrument::LiveInstrument(std::unique_ptr<live::LiveDevice> device, MidiInput& input)
    : device_(std::move(device)), input_(input), left_(kChunk), right_(kChunk), interleaved_(2 * kChunk) {}

void LiveInstrument::mixInto(std::int16_t* pcm, int frames) {
    input_.drainInto(*device_);
    while (frames > 0) {
        // A request for 10000 frames runs as 4096, 4096 and 1808.
        const int n = std::min(frames, kChunk);
        float* out[2] = {left_.data(), right_.data()};
        const float* in[2] = {left_.data(), right_.data()};
        device_->run(in, out, n);
        for (int i = 0; i < n; ++i) {
            // The sum is made in int so it can pass the 16-bit range before clamping: 30000 +
            // 10000 becomes 32767 instead of wrapping.
            const int l = pcm[2 * i] + audio::toPcm16(left_[i], kVolume);
            const int r = pcm[2 * i + 1] + audio::toPcm16(right_[i], kVolume);
            pcm[2 * i] = static_cast<std::int16_t>(std::clamp(l, -32768, 32767));
            pcm[2 * i + 1] = static_cast<std::int16_t>(std::clamp(r, -32768, 32767));
        }
        pcm += 2 * n;
        frames -= n;
    }
}

}  // namespace vexa::tools::song
