/*
 * Turns note rows into mono audio written to both channels. tick only remembers the latest note;
 * the next render takes it up at the start of its block, refreshes the playing voice from the
 * parameters, then sums the fading and playing voices frame by frame. The fading copy is taken
 * before that refresh, so it keeps the levels and filter settings of the block before.
 */
#include "synth/devices/mono_synth.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vexa::synth {

MonoSynth::MonoSynth(const DeviceInit& init) : Device(init, columnCount) { params_[wave1] = 2; }

void MonoSynth::tick() {
    const std::uint8_t* row = readRow();
    if (row && row[note] != 0) pendingNote_ = row[note];
}

void MonoSynth::applyNoteCommand() {
    std::copy_n(params_.begin(), columnCount, playing_.params.begin());
    if (pendingNote_ == 0) return;
    // Copied whole, with phases and filter state, so the old note continues from the point it had
    // reached. An inactive voice is copied as inactive and stays silent whatever its release
    // count.
    fading_ = playing_;
    fading_.release = kReleaseFrames;
    if (pendingNote_ == kNoteOff) {
        playing_.active = false;
    } else {
        Voice& v = playing_;
        v.release = 0;
        v.increment1 = frequencies_[pendingNote_];
        // Detune 128 is no shift and each step is 1/128 semitone: 0 lowers the second oscillator
        // by a semitone, 255 raises it by 127/128. This uses increment1 before it is scaled to a
        // phase step below.
        v.increment2 = v.increment1 * std::pow(1.0594631f, static_cast<float>(params_[detune] - 128) * 0.0078125f);
        v.increment1 = v.increment1 * 0.5f / 44100.0f;
        v.increment2 = v.increment2 * 0.5f / 44100.0f;
        v.attack = 0;
        v.active = true;
        v.phase1 = 0.0;
        v.phase2 = 0.0;
        v.envelopePosition = 0.0f;
        v.filter.reset();
    }
    pendingNote_ = 0;
}

void MonoSynth::refreshSettings(Voice& v) const {
    v.level1 = params_[level1] / 255.0f;
    // For other times the position reaches 1 after time x 44100 / 256 frames: 128 gives 22050.
    v.level2 = params_[level2] / 255.0f;
    // Time 0: an infinite rate, so the envelope counts only on a note's first frame.
    v.envelopeRate = params_[envelopeTime] == 0 ? std::numeric_limits<float>::infinity()
                                                : 256.0f / params_[envelopeTime] / 44100.0f;
    v.baseCutoff = params_[cutoff] * 86.47059f;
    v.resonance = params_[resonance] / 256.0f;
    v.envelopeDepth = params_[envelopeDepth] * 100.0f;
}

float MonoSynth::sample(Voice& v, float scale) {
    const float a = env_.sampleWave(v.params[wave1], static_cast<float>(v.phase1)) * v.level1;
    const float b = env_.sampleWave(v.params[wave2], static_cast<float>(v.phase2)) * v.level2;
    float s = (b + a) * 0.5f * scale;
    if (v.release != 0) {
        s = s * static_cast<float>(v.release) / 600.0f;
        --v.release;
    }
    if (v.attack < kAttackFrames) {
        s = s * static_cast<float>(v.attack) / 60.0f;
        ++v.attack;
    }
    const int mode = v.params[filterMode];
    if (mode != 0) {
        const float e = v.envelopePosition <= 1.0f ? env_.curveBlend(65535, v.envelopePosition) * v.envelopeDepth
                                                   : 0.0f;
        v.filter.setup(std::min(v.baseCutoff + e, 22050.0f), v.resonance);
    }
    const float y = v.filter.process(s, mode);
    v.envelopePosition += v.envelopeRate;
    v.phase1 += v.increment1;
    v.phase2 += v.increment2;
    return y;
}

int MonoSynth::render(float* buffer, int frames, float scale) {
    applyNoteCommand();
    refreshSettings(playing_);
    for (int i = 0; i < frames; ++i) {
        float frame = 0.0f;
        if (fading_.active && fading_.release != 0) frame += sample(fading_, scale);
        if (playing_.active) frame += sample(playing_, scale);
        buffer[2 * i] = frame;
        buffer[2 * i + 1] = frame;
    }
    return 1;
}

std::unique_ptr<Device> makeMonoSynth(const DeviceInit& init) { return std::make_unique<MonoSynth>(init); }

}  // namespace vexa::synth
