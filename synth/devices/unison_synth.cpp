#include "synth/devices/unison_synth.h"

#include <cmath>

#include "synth/numeric.h"

namespace vexa::synth {

namespace {

constexpr int kNoteColumn0 = kUnisonParamCount;

// Oscillator shapes on a phase in cycles. The sine and triangle read the phase rounded to
// single precision, so their resolution degrades as the never-wrapped phase grows.
float oscillator(int wave, double x, SynthEnvironment& env) {
    switch (wave) {
        case 1: {
            const double xs = static_cast<float>(x);
            return static_cast<float>(std::sin(xs * 3.14 * 2.0));
        }
        case 2: return static_cast<float>((x - std::floor(x)) - 0.5);
        case 3: return x - std::floor(static_cast<double>(static_cast<float>(x))) < 0.5 ? 1.0f : -1.0f;
        case 4: return static_cast<float>(env.synthRandom() / 16383.5 - 1.0);
        case 5: {
            const float a = std::fmod(static_cast<float>(x), 2.0f);
            return ((a > 1.0f ? 2.0f - a : a) - 0.5f) * 2.0f;
        }
        default: return 0.0f;  // 0 is silence; values above 5 are too
    }
}

float biquad(BiquadMemory& m, const BiquadCoefficients& c, float x) {
    const float y = c.b0 * x + c.b1 * m.x1 + c.b2 * m.x2 - c.a1 * m.y1 - c.a2 * m.y2;
    m.x2 = m.x1;
    m.x1 = x;
    m.y2 = m.y1;
    m.y1 = y;
    return y;
}

}  // namespace

float UnisonEnvelope::step() {
    if (released) {
        if (time > release) return 0.0f;
        if (release <= 0) {  // a release of 0 frames: silent at once, finished from now on
            time = 1;
            return 0.0f;
        }
        const float value = (1.0f - static_cast<float>(time) / static_cast<float>(release)) * level;
        ++time;
        return value;
    }
    float value;
    if (time < attack)
        value = static_cast<float>(time) / static_cast<float>(attack);
    else if (time < attack + decay)
        value = (1.0f - static_cast<float>(time - attack) / static_cast<float>(decay)) * (1.0f - sustain) + sustain;
    else
        value = sustain;
    level = value;
    ++time;
    if (time > attack + decay + hold) {  // the envelope releases itself after its hold
        time = 0;
        released = true;
    }
    return value;
}

BiquadCoefficients unisonBiquad(int filterType, float cutoff, float q) {
    BiquadCoefficients c;
    if (filterType < 1 || filterType > 6) return c;
    const float w0 = 6.2831855f * cutoff / 44100.0f;
    const float sn = std::sin(w0);
    const float cs = std::cos(w0);
    const float alpha = sn / (2.0f * q);
    const float a0 = 1.0f + alpha;
    float b0, b1, b2;
    switch (filterType) {
        case 1: b0 = (1.0f - cs) / 2.0f; b1 = 1.0f - cs; b2 = (1.0f - cs) / 2.0f; break;
        case 2: b0 = (1.0f + cs) / 2.0f; b1 = -(1.0f + cs); b2 = (1.0f + cs) / 2.0f; break;
        case 3: b0 = sn / 2.0f; b1 = 0.0f; b2 = -sn / 2.0f; break;
        case 4: b0 = alpha; b1 = 0.0f; b2 = -alpha; break;
        case 5: b0 = 1.0f; b1 = -2.0f * cs; b2 = 1.0f; break;
        default: b0 = 1.0f - alpha; b1 = -2.0f * cs; b2 = 1.0f + alpha; break;
    }
    c.b0 = b0 / a0;
    c.b1 = b1 / a0;
    c.b2 = b2 / a0;
    c.a1 = (-2.0f * cs) / a0;
    c.a2 = (1.0f - alpha) / a0;
    return c;
}

// ---- voice ----

void UnisonVoice::initPhases(SynthEnvironment& env) {
    for (int i = 0; i < kMaxUnison; ++i)
        for (int j = 0; j < kUnisonOscillators; ++j) phase_[j][i] = env.synthRandomUnit();
}

void UnisonVoice::applyEnvelopeTimes(const std::uint8_t* p) {
    amplitude_.attack = p[kUnisonAttack] * 441;
    amplitude_.decay = p[kUnisonDecay] * 441;
    amplitude_.sustain = p[kUnisonSustain] / 255.0f;
    amplitude_.hold = p[kUnisonHold] * 4410;
    amplitude_.release = p[kUnisonRelease] * 441;
    filterEnvelope_.attack = p[kUnisonFilterAttack] * 441;
    filterEnvelope_.decay = p[kUnisonFilterDecay] * 441;
    filterEnvelope_.sustain = p[kUnisonFilterSustain] / 255.0f;
    filterEnvelope_.hold = p[kUnisonFilterHold] * 4410;
    filterEnvelope_.release = p[kUnisonFilterRelease] * 441;
}

void UnisonVoice::startNote(const std::array<float, kUnisonOscillators>& increments, int glideFrames) {
    if (glideFrames == 0 || amplitude_.finished()) {
        left_ = BiquadMemory{};
        right_ = BiquadMemory{};
        increment_ = increments;
        idle_ = false;
        glideFramesLeft_ = 0;
        glideStep_ = {};
        amplitude_.restart();
        filterEnvelope_.restart();
        return;
    }
    // Glide: slide from the current pitch without restarting the envelopes; a voice past its
    // decay goes back to the start of its sustain.
    glideFramesLeft_ = glideFrames;
    for (int j = 0; j < kUnisonOscillators; ++j)
        glideStep_[j] = (static_cast<double>(increments[j]) - static_cast<double>(increment_[j])) / glideFrames;
    idle_ = false;
    for (UnisonEnvelope* e : {&amplitude_, &filterEnvelope_})
        if (!e->released && e->time > e->attack + e->decay) e->time = e->attack + e->decay;
}

void UnisonVoice::release() {
    amplitude_.startRelease();
    filterEnvelope_.startRelease();
}

void UnisonVoice::mixUnison(const UnisonSettings& s, SynthEnvironment& env, float& left, float& right) {
    const int u = s.unison;
    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < u; ++i) {
        const float o1 = s.level[0] * oscillator(s.wave[0], phase_[0][i], env);
        const float o2 = s.level[1] * oscillator(s.wave[1], phase_[1][i], env);
        const float o3 = s.level[2] * oscillator(s.wave[2], phase_[2][i], env);
        const float v = (o3 + (o2 + o1)) / 3.0f;
        l += v * s.weightLeft[i];
        r += v * s.weightRight[i];
        const double d = s.detuneOffset[i];
        for (int j = 0; j < kUnisonOscillators; ++j) phase_[j][i] += static_cast<double>(increment_[j]) + d;
    }
    left = l / static_cast<float>(u);
    right = r / static_cast<float>(u);
}

void UnisonVoice::render(float* buffer, int frames, float scale, const UnisonSettings& s, SynthEnvironment& env) {
    if (!idle_ && amplitude_.finished()) idle_ = true;
    if (idle_) {
        lfoPhase_ += static_cast<double>(frames) * static_cast<double>(s.lfoStep);
        return;
    }
    for (int n = 0; n < frames; ++n) {
        const float lfo = (std::sin(static_cast<float>(lfoPhase_)) + 1.0f) * 0.5f;
        lfoPhase_ += s.lfoStep;
        const float a = amplitude_.step();
        const float fe = filterEnvelope_.step();
        float left, right;
        mixUnison(s, env, left, right);
        float cutoff = s.filterEnvAmount * fe + s.cutoff + s.lfoAmount * lfo;
        cutoff = cutoff < 10.0f ? 10.0f : (cutoff > 22000.0f ? 22000.0f : cutoff);
        const BiquadCoefficients c = unisonBiquad(s.filterType, cutoff, s.q);
        buffer[2 * n] += biquad(left_, c, left * a) * scale;
        buffer[2 * n + 1] += biquad(right_, c, right * a) * scale;
        if (glideFramesLeft_ > 0) {
            --glideFramesLeft_;
            for (int j = 0; j < kUnisonOscillators; ++j) increment_[j] += static_cast<float>(glideStep_[j]);
        }
    }
}

// ---- device ----

UnisonSynth::UnisonSynth(const DeviceInit& init) : Device(init, kUnisonParamCount), voiceColumns_(init.voiceColumns) {
    if (voiceColumns_ < 0) voiceColumns_ = 0;
    if (voiceColumns_ > kMaxNoteColumns) voiceColumns_ = kMaxNoteColumns;
    for (int v = 0; v < 2 * voiceColumns_; ++v) voices_[v].initPhases(env_);
    refreshSettings();
}

void UnisonSynth::refreshSettings() {
    const auto& p = params_;
    UnisonSettings& s = settings_;
    int u = p[kUnisonCount];
    s.unison = u < 1 ? 1 : (u > kMaxUnison ? kMaxUnison : u);
    for (int j = 0; j < kUnisonOscillators; ++j) {
        s.wave[j] = p[kUnisonWave1 + 3 * j];
        s.level[j] = p[kUnisonLevel1 + 3 * j] / 255.0f;
        s.transpose[j] = p[kUnisonTranspose1 + 3 * j] - 128;
    }
    s.detune = p[kUnisonDetune] / 255.0 * 0.0002;
    s.filterType = p[kUnisonFilterType];
    const float c = p[kUnisonCutoff] / 255.0f;
    s.cutoff = c * c * 22050.0f;
    const int resonance = p[kUnisonResonance] < 1 ? 1 : p[kUnisonResonance];
    s.q = resonance / 255.0f * 10.0f;
    s.filterEnvAmount = p[kUnisonFilterEnvAmount] / 255.0f * 44100.0f - 22050.0f;
    s.lfoStep = p[kUnisonLfoRate] / 255.0f / 44100.0f * 32.0f;
    s.lfoAmount = p[kUnisonLfoAmount] / 255.0f * 44100.0f - 22050.0f;
    s.glideFrames = p[kUnisonGlide] * 510;

    // The copies alternate sides, starting on the right for spread 0; an odd last copy is centred.
    float wL = p[kUnisonSpread] / 255.0f * 0.5f;
    float wR = 1.0f - wL;
    for (int i = 0; i < s.unison; ++i) {
        if ((s.unison & 1) && i == s.unison - 1) wL = wR = 0.5f;
        s.weightLeft[i] = wL;
        s.weightRight[i] = wR;
        s.detuneOffset[i] = i * s.detune / s.unison;
        wL = 1.0f - wL;
        wR = 1.0f - wR;
    }
    for (int v = 0; v < 2 * voiceColumns_; ++v) voices_[v].applyEnvelopeTimes(p.data());
}

std::array<float, kUnisonOscillators> UnisonSynth::incrementsFor(int note) const {
    std::array<float, kUnisonOscillators> inc{};
    for (int j = 0; j < kUnisonOscillators; ++j) {
        const int k = 12 * (note >> 4) + (note & 15) + settings_.transpose[j];
        int index = ((k / 12) << 4) | (k % 12);
        if (k < 0) index = 0;  // below the table
        if (index > 254) index = 254;
        inc[j] = frequencies_[index] * 0.5f / 44100.0f;  // an octave below the table entry
    }
    return inc;
}

void UnisonSynth::handleNote(int c) {
    std::uint8_t& b = pending_[c];
    if (b == 0) return;
    UnisonVoice& first = voices_[2 * c];
    UnisonVoice& second = voices_[2 * c + 1];
    if (b == 0xFF) {  // stays pending: the release applies again at every later row
        if (!first.idle()) first.release();
        if (!second.idle()) second.release();
        return;
    }
    const int t = toggle_[c];
    const auto inc = incrementsFor(b);
    if (settings_.glideFrames == 0) {
        voices_[2 * c + t].release();
        voices_[2 * c + 1 - t].startNote(inc, 0);
        toggle_[c] = static_cast<std::uint8_t>(1 - t);
    } else {
        voices_[2 * c + t].startNote(inc, settings_.glideFrames);
    }
    b = 0;
}

void UnisonSynth::tick() {
    const std::uint8_t* row = readRow();
    if (!row) return;
    for (int c = 0; c < voiceColumns_; ++c)
        if (row[kNoteColumn0 + c] != 0) pending_[c] = row[kNoteColumn0 + c];
    refreshSettings();
    for (int c = 0; c < voiceColumns_; ++c) handleNote(c);
}

int UnisonSynth::render(float* buffer, int frames, float scale) {
    for (int i = 0; i < 2 * frames; ++i) buffer[i] = 0.0f;  // routed input is discarded
    for (int v = 0; v < 2 * voiceColumns_; ++v) voices_[v].render(buffer, frames, scale, settings_, env_);
    return voiceColumns_ > 0 ? 1 : 0;
}

std::unique_ptr<Device> makeUnisonSynth(const DeviceInit& init) { return std::make_unique<UnisonSynth>(init); }

}  // namespace vexa::synth
