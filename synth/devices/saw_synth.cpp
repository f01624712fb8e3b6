/*
 * Turns note bytes into voices and renders each as two sawtooth oscillators through a filter and
 * an envelope. In a row the parameter bytes come first and one note byte per column follows; tick
 * gathers the notes in pending_ and lets pairColumnNote choose which voice of the column starts
 * and which releases. render reads the parameters once per block, runs the armed voices and then
 * copies playing to armed_, so a finished voice is free for the next row.
 */
#include "synth/devices/saw_synth.h"

#include <algorithm>
#include <cmath>

namespace vexa::synth {

namespace {

// The integrator's coefficient: its pole lies just inside 1.
const float kIntegratorTan = std::atan(0.00031415926f);
const float kIntegratorC = -(1.0f - kIntegratorTan) / (1.0f + kIntegratorTan);

// Byte 128 is neutral and 1.0594631 is one semitone: with divisor 10, byte 138 raises the pitch by
// a semitone; with divisor 128, byte 0 lowers it by one.
float factorFor(int byte, float divisor) { return std::pow(1.0594631f, static_cast<float>(byte - 128) / divisor); }

}  // namespace

void BandLimitedSaw::startPeriod(float increment) {
    increment_ = increment;
    period_ = 1.0f / increment;
    // Keeps the harmonics at or below half the sample rate: increment 0.01 gives period 100 and M
    // = 51, so the highest is number 50, whose amplitude r^50 is 0.5.
    harmonics_ = std::floor(period_ / 2.0f) + 1.0f;
    roll_ = std::pow(0.5f, 2.0f / period_);
    rollPower_ = std::pow(roll_, harmonics_);
}

float BandLimitedSaw::next(float increment) {
    if (!started_) {
        startPeriod(increment);
        started_ = true;
    } else if (phase_ >= 1.0f) {
        phase_ -= 1.0f;
        startPeriod(increment);
    }
    const float theta = 6.2831855f * phase_;
    const float c1 = std::cos(theta);
    const float numerator = (1.0f - rollPower_ * std::cos(harmonics_ * theta)) -
                            roll_ * (c1 - rollPower_ * std::cos((harmonics_ - 1.0f) * theta));
    const float denominator = period_ * (1.0f - 2.0f * roll_ * c1 + roll_ * roll_);
    float x;
    if (denominator != 0.0f) {
        // The formula's sum includes k = 0, worth 1 / period; subtracting increment_ removes it,
        // so no constant offset builds up in the integrator.
        x = numerator / denominator - increment_;
    } else {  // the sum of r^k for k < M, as at phase 0
        const float sum = roll_ < 1.0f ? (1.0f - rollPower_) / (1.0f - roll_) : harmonics_;
        x = sum / period_ - increment_;
    }
    phase_ += increment_;
    const float y = (x + lastInput_) * 0.5f - kIntegratorC * lastOutput_;
    lastInput_ = x;
    lastOutput_ = y;
    return y;
}

SawSynth::SawSynth(const DeviceInit& init)
    : Device(init, columnCount), columns_(std::clamp(init.voiceColumns, 0, kMaxNoteColumns)) {}

void SawSynth::tick() {
    const std::uint8_t* row = readRow();
    if (!row) return;
    // A zero byte keeps what is pending, so a note-off goes on being applied until a note replaces
    // it.
    for (int c = 0; c < columns_; ++c)
        if (row[columnCount + c] != 0) pending_[c] = row[columnCount + c];
    const std::uint32_t releaseFrames = params_[release] * 441u;
    for (int c = 0; c < columns_; ++c) {
        pairColumnNote(
            pending_[c], c, armed_.data(),
            [this](int v, int note) {
                startVoice(v, note);
                armed_[v] = true;
            },
            [this, releaseFrames](int v) { voices_[v].envelope.release(releaseFrames); });
    }
}

void SawSynth::startVoice(int voice, int note) {
    Voice& v = voices_[voice];
    const float frequency = frequencies_[note];
    // The table value is halved: 440 gives about 0.00499 cycles per frame. The tune factor is left
    // to render, so a change of it also reaches sounding notes.
    v.increment1 = frequency * 0.5f / 44100.0f;
    v.increment2 = frequency * factorFor(params_[detune], 128.0f) * 0.5f / 44100.0f;
    v.envelope.start();
    v.playing = true;  // the oscillators keep their phase and integrator state
}

SubtractiveSettings SawSynth::blockSettings() const {
    SubtractiveSettings s;
    // A unit of 441 frames is 10 ms at 44100 Hz, and hold counts in 100 ms; cutoff byte 255 comes
    // to 22050, half the sample rate.
    s.attackFrames = params_[attack] * 441u;
    s.decayFrames = params_[decay] * 441u;
    s.sustain = params_[sustain] / 256.0f;
    s.holdFrames = params_[hold] * 4410u;
    s.releaseFrames = params_[release] * 441u;
    s.filterMode = params_[filterType];
    s.cutoff = params_[cutoff] * 86.47058868408203f;
    s.resonance = params_[resonance] / 256.0f;
    s.sweepRate = sweepRateFor(params_[sweepTime]);
    s.sweepShape = params_[sweepShape] * 255u;
    s.sweepDepth = params_[sweepAmount] * 100.0f;
    return s;
}

void SawSynth::renderVoice(Voice& v, const SubtractiveSettings& s, float tuneFactor, float* buffer, int frames,
                           float scale) {
    const float w1 = tuneFactor * v.increment1;
    const float w2 = tuneFactor * v.increment2;
    for (int i = 0; i < frames; ++i) {
        const float o1 = v.oscillators[0].next(w1);
        const float o2 = v.oscillators[1].next(w2);
        float y = v.envelope.filter((o2 + o1) * 0.5f * scale, s, env_);
        if (!v.envelope.shape(y, s, ReleaseRamp::ratioFirst)) {
            v.playing = false;
            return;
        }
        buffer[2 * i] += y;
        buffer[2 * i + 1] += y;
        // Advanced after the frame, so a note's first frame sees sweep position 0 even when the
        // rate is infinite.
        v.envelope.advanceSweep(s);
    }
}

int SawSynth::render(float* buffer, int frames, float scale) {
    std::fill_n(buffer, 2 * frames, 0.0f);
    const SubtractiveSettings settings = blockSettings();
    const float tuneFactor = factorFor(params_[tune], 10.0f);
    int result = 0;
    for (int k = 0; k < 2 * columns_; ++k) {
        if (armed_[k]) {
            renderVoice(voices_[k], settings, tuneFactor, buffer, frames, scale);
            result = 1;
        }
        armed_[k] = voices_[k].playing;
    }
    return result;
}

std::unique_ptr<Device> makeSawSynth(const DeviceInit& init) { return std::make_unique<SawSynth>(init); }

}  // namespace vexa::synth
