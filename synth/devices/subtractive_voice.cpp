/*
 * Steps one voice's filter sweep and amplitude envelope frame by frame. After start, a device
 * calls filter, shape and then advanceSweep for each frame. release_ is both the release countdown
 * and the sign that a release is running, and it takes precedence over the other stages.
 */
#include "synth/devices/subtractive_voice.h"

#include <limits>

namespace vexa::synth {

void SubtractiveEnvelope::start() {
    release_ = 0;
    attack_ = 0;
    decay_ = 0;
    hold_ = 0;
    sweepPosition_ = 0.0f;
    level_ = 0.0f;
    filter_.reset();
}

void SubtractiveEnvelope::release(std::uint32_t releaseFrames) {
    // A pending note-off is applied again at later rows; restarting the countdown each time would
    // keep the voice from ending.
    if (release_ == 0) release_ = releaseFrames;
}

float SubtractiveEnvelope::filter(float x, const SubtractiveSettings& s, const SynthEnvironment& env) {
    if (s.filterMode == 0) return x;
    const float e = sweepPosition_ <= 1.0f ? env.curveBlend(s.sweepShape, sweepPosition_) * s.sweepDepth : 0.0f;
    filter_.setup(s.cutoff + e, s.resonance);
    return filter_.process(x, s.filterMode);
}

bool SubtractiveEnvelope::shape(float& y, const SubtractiveSettings& s, ReleaseRamp ramp) {
    if (release_ != 0) {
        if (s.releaseFrames == 0) {  // shortened to nothing while releasing: ends at once
            release_ = 0;
            return false;
        }
        const float r = static_cast<float>(release_);
        const float length = static_cast<float>(s.releaseFrames);
        y = ramp == ReleaseRamp::levelFirst ? y * level_ * r / length : y * (r / length) * level_;
        return --release_ != 0;
    }
    if (attack_ < s.attackFrames) {
        level_ = static_cast<float>(attack_) / static_cast<float>(s.attackFrames);
        ++attack_;
    } else if (decay_ < s.decayFrames) {
        // Falls from 1 to the sustain level: with sustain 0.5, half-way through it is 0.5 x 0.5 +
        // 0.5 = 0.75.
        level_ = (1.0f - static_cast<float>(decay_) / static_cast<float>(s.decayFrames)) * (1.0f - s.sustain) +
                 s.sustain;
        ++decay_;
    } else {
        level_ = s.sustain;
        // A release set here takes effect on the next frame; with a length of 0 the voice stays at
        // its sustain level.
        if (hold_ <= s.holdFrames)
            ++hold_;
        else
            release_ = s.releaseFrames;
    }
    y = y * level_;
    return true;
}

float sweepRateFor(int timeByte) {
    if (timeByte == 0) return std::numeric_limits<float>::infinity();
    return 256.0f / static_cast<float>(timeByte) / 44100.0f;
}

}  // namespace vexa::synth
