/*
 * Decodes the kit's GSM entries into memory once, at construction, and then plays them as pitched
 * one-shots. On a row, tick copies each column's bytes and starts or stops that column's voices;
 * render adds the playing voices into a cleared stereo buffer. The two meet in voices_ and armed_:
 * tick arms a voice when it starts a note, and the end of render disarms those that have stopped,
 * which decides the voice the next note takes.
 */
#include "synth/devices/sample_kit.h"

#include <algorithm>

#include "synth/devices/sample_extra.h"
#include "platform/samples/wave_format.h"
#include "synth/numeric.h"
#include "synth/song.h"

namespace vexa::synth {

SampleKit::SampleKit(const DeviceInit& init)
    : Device(init, 0), columns_(std::clamp(init.voiceColumns, 0, kMaxNoteColumns)) {
    loadSamples(init);
}

void SampleKit::loadSamples(const DeviceInit& init) {
    for (const KitSampleView& entry : parseKitExtra(init.extra)) {
        if (entry.kitSlot < 0 || entry.kitSlot >= kKitSlots) continue;
        Slot& s = slots_[entry.kitSlot];
        // The stored length comes from the block's data, so it is capped before it sizes the
        // buffer.
        const std::uint32_t decoded = std::min(entry.decodedSamples, platform::kMaxDecodedSamples);
        s.samples.assign(decoded, 0);
        s.sampleRate = platform::parseWaveFormat(entry.waveFormat).sampleRate;
        s.length = 0;
        if (init.services.decoder && s.sampleRate != 0) {
            const std::size_t bytes = init.services.decoder->decodeGsm(entry.waveFormat, entry.data, s.samples);
            // The decoder returns bytes and a sample takes two: 13440 bytes give 6720 samples. The
            // cap keeps length within the buffer, which renderVoice relies on.
            s.length = static_cast<int>(std::min<std::size_t>(bytes / 2, decoded));
        }
    }
}

int SampleKit::sampleLength(int kitSlot) const {
    return kitSlot >= 0 && kitSlot < kKitSlots ? slots_[kitSlot].length : 0;
}

const std::int16_t* SampleKit::samples(int kitSlot) const {
    return sampleLength(kitSlot) > 0 ? slots_[kitSlot].samples.data() : nullptr;
}

void SampleKit::tick() {
    const std::uint8_t* row = readRow();
    if (!row) return;
    for (int c = 0; c < columns_; ++c) {
        auto& column = current_[c];
        std::copy_n(row + columnBytes * c, columnBytes, column.begin());
        const std::uint8_t n = column[note];
        if (n == 0) continue;
        if (n == 0xFF) {
            for (int v = 2 * c; v <= 2 * c + 1; ++v)
                if (armed_[v]) stopVoice(voices_[v], column.data());
            continue;
        }
        // A note takes the second voice whenever the first is armed, so the first rings on; a
        // second voice that is still sounding is restarted.
        const int v = armed_[2 * c] ? 2 * c + 1 : 2 * c;
        startNote(voices_[v], column.data());
        armed_[v] = true;
        column[note] = 0;
    }
}

// Leaves armed_ alone: render skips the voice because playing is false, and disarms it at the end
// of the block.
void SampleKit::stopVoice(Voice& v, const std::uint8_t* column) {
    v.volume = column[volume];
    v.command = column[command];
    v.value = column[value];
    v.position = 0.0f;
    v.playing = false;
}

void SampleKit::startNote(Voice& v, const std::uint8_t* column) {
    v.position = 0.0f;
    v.volume = column[volume];
    v.command = column[command];
    v.value = column[value];
    v.delay = 0;
    v.slot = column[slot];
    if (v.volume == 0) v.volume = 128;
    const bool validSlot = v.slot < kKitSlots;
    // 0xFF in either byte means no command, so an offset of 255 is not applied.
    if (v.command != 0xFF && v.value != 0xFF) {
        if (v.command == kSampleOffset) {
            // The value is a fraction of the length in 255ths: 128 on a slot of 6720 samples
            // starts near sample 3373. An empty or invalid slot has length 0 and starts at 0.
            const std::int64_t product = static_cast<std::int64_t>(v.value) * sampleLength(v.slot);
            v.position = static_cast<float>(static_cast<double>(product) / 255.0);
        } else if (v.command == kNoteDelay) {
            v.delay = v.value * 255;
        }
    }
    // One rounding to single precision, as the render thread's double-precision unit gives.
    const double rate = validSlot ? slots_[v.slot].sampleRate : 0.0;
    const int n = column[note];
    // Note 0x41 plays at the recorded speed: a 22050 Hz sample then steps 0.5 per frame.
    v.step = static_cast<float>(static_cast<double>(frequencies_[n]) / frequencies_[0x41] * (rate / 44100.0));
    v.gain = static_cast<float>(v.volume) / 128.0f;
    v.playing = true;
}

void SampleKit::renderVoice(Voice& v, float* buffer, int frames, float scale) {
    const int n = sampleLength(v.slot);
    if (n == 0) {
        v.playing = false;
        return;
    }
    const std::int16_t* s = slots_[v.slot].samples.data();
    for (int i = 0; i < frames; ++i) {
        if (v.delay > 0) {
            --v.delay;
            continue;
        }
        const int k = floorToInt(v.position);
        const float a = static_cast<float>(s[std::clamp(k, 0, n - 1)]) * scale / 32767.0f;
        // The clamps make a and b equal at the last sample, so no read passes the end; with n = 1
        // both are sample 0.
        const float b = static_cast<float>(s[std::clamp(k, -1, n - 2) + 1]) * scale / 32767.0f;
        const float out = (a + (b - a) * (v.position - static_cast<float>(k))) * v.gain;
        buffer[2 * i] += out;
        buffer[2 * i + 1] += out;
        const float next = v.position + v.step;
        if (next > static_cast<float>(n) || next == v.position) {
            v.position = next;
            v.playing = false;
            return;
        }
        v.position = next;
    }
}

int SampleKit::render(float* buffer, int frames, float scale) {
    std::fill(buffer, buffer + 2 * frames, 0.0f);
    int asked = 0;
    for (int v = 0; v < 2 * columns_; ++v) {
        if (!voices_[v].playing || !armed_[v]) continue;
        ++asked;
        renderVoice(voices_[v], buffer, frames, scale);
    }
    for (int v = 0; v < 2 * columns_; ++v) armed_[v] = voices_[v].playing;
    return asked > 0 ? 1 : 0;
}

std::unique_ptr<Device> makeSampleKit(const DeviceInit& init) { return std::make_unique<SampleKit>(init); }

}  // namespace vexa::synth
