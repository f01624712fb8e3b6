/*
 * Plays two voices per note column and adds them into one mono signal. tick() collects note bytes
 * and lets pairColumnNote start or release voices; render() reads the parameters once per block
 * and mixes in the busy voices. The two share busy_, which is set when a voice starts and updated
 * from its idle flag after each block.
 */
#include "synth/devices/poly_synth.h"

#include <algorithm>
#include <cmath>

namespace vexa::synth {

PolySynth::PolySynth(const DeviceInit& init)
    : Device(init, columnCount), columns_(std::clamp(init.voiceColumns, 0, kMaxNoteColumns)) {}

void PolySynth::tick() {
    const std::uint8_t* row = readRow();
    if (!row) return;
    // A zero byte leaves the column's pending value as it was.
    for (int c = 0; c < columns_; ++c)
        if (row[columnCount + c] != 0) pending_[c] = row[columnCount + c];
    const std::uint32_t releaseFrames = params_[release] * 441u;
    for (int c = 0; c < columns_; ++c) {
        pairColumnNote(
            pending_[c], c, busy_.data(),
            [this](int v, int note) {
                startVoice(v, note);
                // Set here so that the next render() already plays the voice; waiting for the
                // update from the idle flag would cost the note its first block.
                busy_[v] = true;
            },
            [this, releaseFrames](int v) { voices_[v].envelope.release(releaseFrames); });
    }
}

void PolySynth::startVoice(int voice, int note) {
    Voice& v = voices_[voice];
    v.increment1 = frequencies_[note];
    // Spans about one semitone either way, with 128 as unison. It must precede the scaling of
    // increment1, or increment2 would be scaled twice.
    v.increment2 = v.increment1 * std::pow(1.0594631f, static_cast<float>(params_[detune] - 128) * 0.0078125f);
    v.increment1 = v.increment1 * 0.5f / 44100.0f;
    v.increment2 = v.increment2 * 0.5f / 44100.0f;
    v.idle = false;
    v.phase1 = 0.0f;
    v.phase2 = 0.0f;
    v.envelope.start();
}

PolySynth::BlockSettings PolySynth::blockSettings() const {
    BlockSettings b;
    SubtractiveSettings& s = b.shared;
    b.level1 = params_[level1] / 255.0f;
    b.level2 = params_[level2] / 255.0f;
    s.sweepRate = sweepRateFor(params_[envelopeTime]);
    s.cutoff = params_[cutoff] * 86.47059f;
    s.resonance = params_[resonance] / 256.0f;
    s.sweepDepth = params_[envelopeDepth] * 100.0f;
    s.sweepShape = params_[envelopeShape] * 255u;
    s.filterMode = params_[filterMode];
    // Tenths of a semitone around 128: byte 138 is one semitone up. The factor is applied per
    // block, so it also bends notes already sounding.
    b.pitchFactor = std::pow(1.0594631f, static_cast<float>(params_[pitch] - 128) / 10.0f);
    s.attackFrames = params_[attack] * 441u;
    s.decayFrames = params_[decay] * 441u;
    s.releaseFrames = params_[release] * 441u;
    // Counts tenths of a second, where attack, decay and release count hundredths: byte 10 holds
    // for 44100 frames.
    s.holdFrames = params_[sustainTime] * 4410u;
    s.sustain = params_[sustainLevel] / 256.0f;
    b.wave1 = params_[wave1];
    b.wave2 = params_[wave2];
    return b;
}

void PolySynth::renderVoice(Voice& v, const BlockSettings& s, float* buffer, int frames, float scale) {
    const float step1 = v.increment1 * s.pitchFactor;
    const float step2 = v.increment2 * s.pitchFactor;
    for (int i = 0; i < frames; ++i) {
        const float a = env_.sampleWave(s.wave1, v.phase1) * s.level1;
        const float b = env_.sampleWave(s.wave2, v.phase2) * s.level2;
        float y = v.envelope.filter((b + a) * 0.5f * scale, s.shared, env_);
        // A false result ends the voice. The rest of the block needs no writing, since render()
        // cleared the buffer and voices only add to it.
        if (!v.envelope.shape(y, s.shared, ReleaseRamp::levelFirst)) {
            v.idle = true;
            return;
        }
        buffer[2 * i] += y;
        buffer[2 * i + 1] += y;
        v.envelope.advanceSweep(s.shared);
        v.phase1 += step1;
        v.phase2 += step2;
        // One subtraction is enough as long as a step is no larger than 1.
        if (v.phase1 > 1.0f) v.phase1 -= 1.0f;
        if (v.phase2 > 1.0f) v.phase2 -= 1.0f;
    }
}

int PolySynth::render(float* buffer, int frames, float scale) {
    std::fill_n(buffer, 2 * frames, 0.0f);
    const BlockSettings settings = blockSettings();
    int result = 0;
    for (int k = 0; k < 2 * columns_; ++k) {
        if (busy_[k]) {
            renderVoice(voices_[k], settings, buffer, frames, scale);
            result = 1;
        }
        // Updated after rendering, so a voice that ends in this block still counts towards the
        // result.
        busy_[k] = !voices_[k].idle;
    }
    return result;
}

std::unique_ptr<Device> makePolySynth(const DeviceInit& init) { return std::make_unique<PolySynth>(init); }

}  // namespace vexa::synth
