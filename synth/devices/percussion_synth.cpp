/*
 * Turns hit bytes into decaying drum sounds and sums three sources to mono. render() first calls
 * takeHits(), which restarts the envelopes of a source whose hit byte is set, then runs the
 * frames. Levels, envelope rates and the noise blend are latched at the hit, while the shape and
 * pitch columns are read from the parameters in each block and so also change a sound in progress.
 */
#include "synth/devices/percussion_synth.h"

#include <limits>

namespace vexa::synth {

namespace {

// time / 256 seconds per envelope; a time of 0 is an infinite rate.
float rateFor(int timeByte) {
    if (timeByte == 0) return std::numeric_limits<float>::infinity();
    // Byte 128 gives 2 / 44100 per frame, so the position reaches 1 after about 22050 frames.
    return 256.0f / static_cast<float>(timeByte) / 44100.0f;
}

}  // namespace

float PercussionSynth::shape(Column column, float position) const {
    return env_.curveBlend(params_[column] * 256u, position);
}

void PercussionSynth::takeHits() {
    if (const int h = params_[aHit]; h != 0) {
        a_.level = h / 255.0f;
        a_.phase = 0.0f;
        a_.sweep.position = 0.0f;
        a_.decay.position = 0.0f;
        a_.sweep.rate = rateFor(params_[aSweepTime]);
        a_.decay.rate = rateFor(params_[aDecayTime]);
        // Consumes the hit; left set, it would restart the sound in the next block.
        params_[aHit] = 0;
    }
    if (const int h = params_[bHit]; h != 0) {
        b_.level = h / 255.0f;
        b_.phase = 0.0f;
        mix_ = params_[bMix] / 256.0f;
        b_.sweep.position = 0.0f;
        b_.decay.position = 0.0f;
        b_.sweep.rate = rateFor(params_[bSweepTime]);
        b_.decay.rate = rateFor(params_[bDecayTime]);
        params_[bHit] = 0;
    }
    if (const int h = params_[cHit]; h != 0) {
        levelC_ = h / 255.0f;
        decayC_.position = 0.0f;
        decayC_.rate = rateFor(params_[cDecayTime]);
        params_[cHit] = 0;
    }
}

int PercussionSynth::render(float* buffer, int frames, float scale) {
    takeHits();
    const float f0 = params_[aEnd] * 21.5f;
    const float f1 = params_[aBase] * 21.5f;
    const float g = params_[bFrequency] * 21.5f;
    bool running = false;
    for (int i = 0; i < frames; ++i) {
        // True on frame 0, so a new hit's first phase step already uses its own pitch.
        if (i % kControlFrames == 0) {
            a_.frequency = f1 + (f1 - f0) * shape(aSweepShape, a_.sweep.position);
            b_.frequency = g * shape(bSweepShape, b_.sweep.position);
        }
        running = running || a_.decay.running() || b_.decay.running() || decayC_.running();
        const float a = a_.decay.running()
                            ? a_.level * (shape(aDecayShape, a_.decay.position) * env_.sampleWave(0, a_.phase))
                            : 0.0f;
        // The noise reader is shared, so the number and order of draws matter: moving this below
        // source B would swap their values, and a finished source draws nothing.
        const float c = decayC_.running()
                            ? levelC_ * (shape(cDecayShape, decayC_.position) * (env_.nextNoise() - 0.5f) * 2.0f)
                            : 0.0f;
        float b = 0.0f;
        if (b_.decay.running()) {
            const float n = (env_.nextNoise() - 0.5f) * 2.0f;
            const float w = env_.sampleWave(0, b_.phase);
            b = b_.level * (shape(bDecayShape, b_.decay.position) * ((1.0f - mix_) * n + mix_ * w));
        }
        const float out = ((c + a) + b) * scale;
        buffer[2 * i] = out;
        buffer[2 * i + 1] = out;
        // Positions keep rising after the end. An infinite rate leaves them at infinity, so the
        // source stays off until a hit sets them back to 0.
        a_.sweep.position += a_.sweep.rate;
        a_.decay.position += a_.decay.rate;
        a_.phase += a_.frequency * 0.5f / 44100.0f;
        b_.sweep.position += b_.sweep.rate;
        b_.decay.position += b_.decay.rate;
        b_.phase += b_.frequency * 0.5f / 44100.0f;
        decayC_.position += decayC_.rate;
    }
    return running ? 1 : 0;
}

std::unique_ptr<Device> makePercussionSynth(const DeviceInit& init) { return std::make_unique<PercussionSynth>(init); }

}  // namespace vexa::synth
