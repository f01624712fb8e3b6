/*
 * Plays notes from pattern rows through pairs of voices, one pair per note column. A tick stores
 * the row's notes, recomputes the settings from the parameter bytes and then starts, glides or
 * releases voices. Rendering runs each voice in batches: oscillators, envelopes, cutoff, then a
 * filter per side, added to an interleaved stereo buffer. The voices either run in turn on shared
 * work storage or, when no oscillator is noise, as separate parts with their own storage that are
 * summed at the end. Settings must be refreshed before notes are handled, since pitch and glide
 * are read from them.
 */
#include "synth/devices/unison_synth.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "synth/devices/unison_oscillators.h"
#include "synth/numeric.h"

namespace vexa::synth {

namespace {

// In a row the note columns follow directly after the parameter columns.
constexpr int kNoteColumn0 = UnisonSynth::columnCount;

// Direct form I: the output depends on the last two inputs and outputs. The coefficients must
// already be divided by a0, and the older history entries must be shifted before the newer ones
// are overwritten.
float biquad(BiquadMemory& m, const BiquadCoefficients& c, float x) {
    const float y = c.b0 * x + c.b1 * m.x1 + c.b2 * m.x2 - c.a1 * m.y1 - c.a2 * m.y2;
    m.x2 = m.x1;
    m.x1 = x;
    m.y2 = m.y1;
    m.y1 = y;
    return y;
}

}  // namespace

// The familiar second-order sections with a bilinear transform: 1 low-pass, 2 high-pass, 3 and 4
// band-pass (4 with unit gain at the peak), 5 notch, 6 all-pass. q must not be 0, because alpha
// divides by it.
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
    case 1:
        b0 = (1.0f - cs) / 2.0f;
        b1 = 1.0f - cs;
        b2 = (1.0f - cs) / 2.0f;
        break;
    case 2:
        b0 = (1.0f + cs) / 2.0f;
        b1 = -(1.0f + cs);
        b2 = (1.0f + cs) / 2.0f;
        break;
    case 3:
        b0 = sn / 2.0f;
        b1 = 0.0f;
        b2 = -sn / 2.0f;
        break;
    case 4:
        b0 = alpha;
        b1 = 0.0f;
        b2 = -alpha;
        break;
    case 5:
        b0 = 1.0f;
        b1 = -2.0f * cs;
        b2 = 1.0f;
        break;
    default:
        b0 = 1.0f - alpha;
        b1 = -2.0f * cs;
        b2 = 1.0f + alpha;
        break;
    }
    // Five divisions by a0, four of them in one vector division (the same rounding per lane).
    typedef float V4f __attribute__((vector_size(16)));
    const V4f k = V4f{b0, b1, b2, -2.0f * cs} / a0;
    c.b0 = k[0];
    c.b1 = k[1];
    c.b2 = k[2];
    c.a1 = k[3];
    c.a2 = (1.0f - alpha) / a0;
    return c;
}

// Works in whole groups of four, so cutoff must be readable, and the outputs writable, up to
// frames rounded up to a multiple of 4. The last computed set is kept in out, which lets a steady
// cutoff skip the sines and divisions, even from one call to the next.
void unisonBiquadBatch(int filterType, const float* cutoff, float q, int frames, BiquadBatch& out) {
    if (filterType < 1 || filterType > 6) {
        for (int n = 0; n < frames; ++n) {
            // These coefficients make the filter return its input unchanged.
            out.b0[n] = 1.0f;
            out.b1[n] = out.b2[n] = out.a1[n] = out.a2[n] = 0.0f;
        }
        return;
    }
    // Four frames at a time, lane by lane the same operations as unisonBiquad.
    typedef float V4f __attribute__((vector_size(16)));
    typedef std::uint32_t V4u __attribute__((vector_size(16)));
    const V4f one = {1.0f, 1.0f, 1.0f, 1.0f};
    const std::uint32_t qBits = std::bit_cast<std::uint32_t>(q);
    // Type 0 marks the remembered set as unusable. A changed type or q invalidates it, since both
    // enter the coefficients along with the cutoff.
    if (out.lastType != filterType || out.lastQ != qBits) out.lastType = 0;
    for (int n = 0; n < frames; n += 4) {
        V4f c;
        std::memcpy(&c, cutoff + n, sizeof c);
        const V4u bits = reinterpret_cast<V4u>(c);
        // Compares bit patterns, so the set is reused only for exactly the same cutoff in all four
        // lanes.
        if (out.lastType != 0 && bits[0] == out.lastCutoff && bits[1] == out.lastCutoff && bits[2] == out.lastCutoff &&
            bits[3] == out.lastCutoff) {
            const BiquadCoefficients& k = out.last;
            for (int i = 0; i < 4; ++i) {
                out.b0[n + i] = k.b0;
                out.b1[n + i] = k.b1;
                out.b2[n + i] = k.b2;
                out.a1[n + i] = k.a1;
                out.a2[n + i] = k.a2;
            }
            continue;
        }
        const V4f w0 = 6.2831855f * c / 44100.0f;
        V4f sn, cs;
        for (int k = 0; k < 4; ++k) {
            // Sine and cosine are taken lane by lane with the scalar functions, to give the values
            // unisonBiquad gets.
            sn[k] = std::sin(w0[k]);
            cs[k] = std::cos(w0[k]);
        }
        const V4f alpha = sn / (2.0f * q);
        const V4f a0 = one + alpha;
        V4f b0, b1, b2;
        switch (filterType) {
        case 1:
            b0 = (one - cs) / 2.0f;
            b1 = one - cs;
            b2 = (one - cs) / 2.0f;
            break;
        case 2:
            b0 = (one + cs) / 2.0f;
            b1 = -(one + cs);
            b2 = (one + cs) / 2.0f;
            break;
        case 3:
            b0 = sn / 2.0f;
            b1 = one * 0.0f;
            b2 = -sn / 2.0f;
            break;
        case 4:
            b0 = alpha;
            b1 = one * 0.0f;
            b2 = -alpha;
            break;
        case 5:
            b0 = one;
            b1 = -2.0f * cs;
            b2 = one;
            break;
        default:
            b0 = one - alpha;
            b1 = -2.0f * cs;
            b2 = one + alpha;
            break;
        }
        const V4f k0 = b0 / a0, k1 = b1 / a0, k2 = b2 / a0, k3 = (-2.0f * cs) / a0, k4 = (one - alpha) / a0;
        std::memcpy(out.b0 + n, &k0, sizeof k0);
        std::memcpy(out.b1 + n, &k1, sizeof k1);
        std::memcpy(out.b2 + n, &k2, sizeof k2);
        std::memcpy(out.a1 + n, &k3, sizeof k3);
        std::memcpy(out.a2 + n, &k4, sizeof k4);
        out.lastType = filterType;
        out.lastQ = qBits;
        // Lane 3 may lie past the last frame in a partial group. That is harmless to the memory,
        // because the cutoff and the coefficients kept are from the same lane and belong together.
        out.lastCutoff = bits[3];
        out.last = {k0[3], k1[3], k2[3], k3[3], k4[3]};
    }
}

// Fills the output in runs, each within one stage, so a batch can cross from attack to release.
// Time counts frames since the note start, or since the release once released is set.
void UnisonEnvelope::steps(float* out, int frames) {
    int n = 0;
    while (n < frames) {
        const int left = frames - n;
        if (released) {
            if (time > release || release <= 0) {  // silent (a release of 0 finishes at once)
                // Leaves time above release even for a release of 0, the same state a completed
                // release ends in.
                if (time <= release) time = 1;
                for (; n < frames; ++n) out[n] = 0.0f;
                return;
            }
            // The run includes time == release, where the ramp reaches 0. With release 441 and
            // time 0 that is 442 values, after which time is 442 and the silent branch takes over.
            const int count = std::min(left, release - time + 1);  // up to time == release
            const float r = static_cast<float>(release);
            for (int k = 0; k < count; ++k) out[n + k] = (1.0f - static_cast<float>(time + k) / r) * level;
            time += count;
            n += count;
            continue;
        }
        int count;
        // An attack or decay of 0 never enters its branch, so neither division can be by zero.
        if (time < attack) {
            count = std::min(left, attack - time);
            const float a = static_cast<float>(attack);
            for (int k = 0; k < count; ++k) out[n + k] = static_cast<float>(time + k) / a;
        } else if (time < attack + decay) {
            count = std::min(left, attack + decay - time);
            const float d = static_cast<float>(decay);
            const float fall = 1.0f - sustain;
            const int t0 = time - attack;
            for (int k = 0; k < count; ++k) out[n + k] = (1.0f - static_cast<float>(t0 + k) / d) * fall + sustain;
        } else {
            // Sustain, until the step that takes the time past the hold releases.
            count = std::min(left, std::max(1, attack + decay + hold - time + 1));
            // With attack 441, decay 441 and hold 4410, a run from time 882 may last 4411 frames
            // and ends at 5293, one past the total of 5292. The minimum of 1 keeps the loop moving
            // when the stage lengths were shortened during a note and time is already beyond them.
            for (int k = 0; k < count; ++k) out[n + k] = sustain;
        }
        // The release ramp scales from this value, so a note let go during its attack falls from
        // where it was instead of jumping.
        level = out[n + count - 1];
        time += count;
        n += count;
        if (time > attack + decay + hold) {  // the envelope releases itself after its hold
            time = 0;
            released = true;
        }
    }
}

// ---- voice ----

void UnisonVoice::initPhases(SynthEnvironment& env) {
    // Seeds all 32 copies whatever the current unison, so raising it later finds phases ready. The
    // nesting fixes the order of the draws and with it everything drawn afterwards.
    for (int i = 0; i < kMaxUnison; ++i)
        for (int j = 0; j < kUnisonOscillators; ++j) phase_[j][i] = env.synthRandomUnit();
}

void UnisonVoice::applyEnvelopeTimes(const std::uint8_t* p) {
    amplitude_.attack = p[UnisonSynth::attack] * 441;
    amplitude_.decay = p[UnisonSynth::decay] * 441;
    amplitude_.sustain = p[UnisonSynth::sustain] / 255.0f;
    amplitude_.hold = p[UnisonSynth::hold] * 4410;
    amplitude_.release = p[UnisonSynth::release] * 441;
    filterEnvelope_.attack = p[UnisonSynth::filterAttack] * 441;
    filterEnvelope_.decay = p[UnisonSynth::filterDecay] * 441;
    filterEnvelope_.sustain = p[UnisonSynth::filterSustain] / 255.0f;
    filterEnvelope_.hold = p[UnisonSynth::filterHold] * 4410;
    filterEnvelope_.release = p[UnisonSynth::filterRelease] * 441;
}

// A fresh start clears the filter memory and restarts both envelopes but leaves the oscillator
// phases running. A finished voice starts fresh even when a glide is asked for, as there is no
// sounding pitch to slide from.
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
    // Moving time back makes the hold count anew for the new note. An envelope already in release
    // is left to fall.
    for (UnisonEnvelope* e : {&amplitude_, &filterEnvelope_})
        if (!e->released && e->time > e->attack + e->decay) e->time = e->attack + e->decay;
}

void UnisonVoice::release() {
    amplitude_.startRelease();
    filterEnvelope_.startRelease();
}

bool UnisonVoice::render(float* buffer, int frames, float scale, const UnisonSettings& s, SynthEnvironment& env,
                         UnisonBatch& batch, BiquadBatch& coefficients) {
    // Checked only on entry, so a voice whose release ends inside a block still renders the rest
    // of it as zeros going into the filter.
    if (!idle_ && amplitude_.finished()) idle_ = true;
    if (idle_) {
        // The LFO keeps moving while the voice is idle, so the next note does not restart its
        // cycle.
        lfoPhase_ += static_cast<double>(frames) * static_cast<double>(s.lfoStep);
        return false;
    }
    for (int start = 0; start < frames; start += kUnisonBatch) {
        const int n = frames - start < kUnisonBatch ? frames - start : kUnisonBatch;
        // Frames are interleaved left and right, hence twice the start. A block of 150 frames runs
        // as 64, 64 and 22.
        renderBatch(buffer + 2 * start, n, scale, s, env, batch, coefficients);
    }
    return true;
}

// The oscillators of a batch of frames first (the increments only change by the glide, one
// step after each frame), then the envelopes and the filter frame by frame. The LFO and the
// envelopes draw no random numbers, so the noise draws keep their order.
void UnisonVoice::renderBatch(float* buffer, int frames, float scale, const UnisonSettings& s, SynthEnvironment& env,
                              UnisonBatch& batch, BiquadBatch& coefficients) {
    for (int n = 0; n < frames; ++n) {
        // The increment is stored before the glide step, so the first frame of a glide still
        // sounds at the old pitch.
        for (int j = 0; j < kUnisonOscillators; ++j) batch.increment[j][n] = increment_[j];
        if (glideFramesLeft_ > 0) {
            --glideFramesLeft_;
            for (int j = 0; j < kUnisonOscillators; ++j) increment_[j] += static_cast<float>(glideStep_[j]);
        }
    }
    UnisonMix mix;
    mix.unison = s.unison;
    mix.wave = s.wave;
    mix.level = s.level;
    mix.weightLeft = s.weightLeft.data();
    mix.weightRight = s.weightRight.data();
    mix.detuneOffset = s.detuneOffset.data();
    mixUnisonBatch(mix, phase_, frames, env, batch);

    // The envelopes and the cutoff, then the filter coefficients of every frame (independent
    // of each other), then the two filters.
    amplitude_.steps(batch.amplitude, frames);
    filterEnvelope_.steps(batch.cutoff, frames);  // the filter envelope, then the cutoff in its place
    for (int n = 0; n < frames; ++n) {
        const float lfoArgument = static_cast<float>(lfoPhase_);
        const std::uint32_t lfoBits = std::bit_cast<std::uint32_t>(lfoArgument);
        // The sine is recomputed only when the phase, as a float, has changed. An LFO rate of 0
        // therefore costs one sine and then none.
        if (lfoBits != lfoPhaseBits_) {
            lfoPhaseBits_ = lfoBits;
            lfoValue_ = (std::sin(lfoArgument) + 1.0f) * 0.5f;
        }
        const float lfo = lfoValue_;
        lfoPhase_ += s.lfoStep;
        const float fe = batch.cutoff[n];
        const float cutoff = s.filterEnvAmount * fe + s.cutoff + s.lfoAmount * lfo;
        // The limits keep the filter's angle strictly between 0 and pi: 22000 Hz gives about
        // 3.134. The sine, and so alpha, stays positive and a0 stays above 1.
        batch.cutoff[n] = cutoff < 10.0f ? 10.0f : (cutoff > 22000.0f ? 22000.0f : cutoff);
    }
    if (s.filterType < 1 || s.filterType > 6) {
        // No filter: the signal passes and the filter memory is left as it is, so a later
        // switch to a filter type starts from the state the filter last had.
        for (int n = 0; n < frames; ++n) {
            const float a = batch.amplitude[n];
            buffer[2 * n] += batch.left[n] * a * scale;
            buffer[2 * n + 1] += batch.right[n] * a * scale;
        }
        return;
    }
    BiquadBatch& c = coefficients;
    unisonBiquadBatch(s.filterType, batch.cutoff, s.q, frames, c);
    BiquadMemory left = left_, right = right_;  // in registers through the recursion
    for (int n = 0; n < frames; ++n) {
        const float a = batch.amplitude[n];
        const BiquadCoefficients k = {c.b0[n], c.b1[n], c.b2[n], c.a1[n], c.a2[n]};
        // The amplitude is applied before the filter, so a resonant filter can ring on after the
        // envelope drops. The scale comes after it and leaves the filter memory independent of the
        // volume.
        buffer[2 * n] += biquad(left, k, batch.left[n] * a) * scale;
        buffer[2 * n + 1] += biquad(right, k, batch.right[n] * a) * scale;
    }
    left_ = left;
    right_ = right;
}

// ---- device ----

UnisonSynth::UnisonSynth(const DeviceInit& init) : Device(init, columnCount), voiceColumns_(init.voiceColumns) {
    // The count is limited first because it sizes every later loop over voices_, two voices per
    // column.
    if (voiceColumns_ < 0) voiceColumns_ = 0;
    if (voiceColumns_ > kMaxNoteColumns) voiceColumns_ = kMaxNoteColumns;
    for (int v = 0; v < 2 * voiceColumns_; ++v) voices_[v].initPhases(env_);
    // Gives the voices usable settings even if render comes before the first tick.
    refreshSettings();
}

void UnisonSynth::refreshSettings() {
    const auto& p = params_;
    UnisonSettings& s = settings_;
    int u = p[UnisonSynth::unison];
    // The lower limit of 1 also protects the divisions by the copy count, here and in the mix.
    s.unison = u < 1 ? 1 : (u > kMaxUnison ? kMaxUnison : u);
    for (int j = 0; j < kUnisonOscillators; ++j) {
        s.wave[j] = p[UnisonSynth::wave1 + 3 * j];
        s.level[j] = p[UnisonSynth::level1 + 3 * j] / 255.0f;
        // A byte of 128 means no transposition; the range is -128 to 127 semitones.
        s.transpose[j] = p[UnisonSynth::transpose1 + 3 * j] - 128;
    }
    s.detune = p[UnisonSynth::detune] / 255.0 * 0.0002;
    s.filterType = p[UnisonSynth::filterType];
    const float c = p[UnisonSynth::cutoff] / 255.0f;
    // Squaring gives finer steps at low frequencies: 128 lands near 5556 Hz, about a quarter of
    // the maximum.
    s.cutoff = c * c * 22050.0f;
    const int resonance = p[UnisonSynth::resonance] < 1 ? 1 : p[UnisonSynth::resonance];
    // A resonance of 0 was raised to 1, so q runs from about 0.04 to 10 and is never 0.
    s.q = resonance / 255.0f * 10.0f;
    // Centred between two bytes, so no setting is exactly zero: 127 gives about -86.5 Hz and 128
    // about +86.5 Hz.
    s.filterEnvAmount = p[UnisonSynth::filterEnvAmount] / 255.0f * 44100.0f - 22050.0f;
    // Radians per frame, as the phase goes straight into the sine. A byte of 255 gives 32 radians
    // per second, about 5 Hz.
    s.lfoStep = p[UnisonSynth::lfoRate] / 255.0f / 44100.0f * 32.0f;
    s.lfoAmount = p[UnisonSynth::lfoAmount] / 255.0f * 44100.0f - 22050.0f;
    s.glideFrames = p[UnisonSynth::glide] * 510;

    // The copies alternate sides, starting on the right for spread 0; an odd last copy is centred.
    float wL = p[UnisonSynth::spread] / 255.0f * 0.5f;
    // The weights add up to 1. Spread 0 puts copy 0 fully right and copy 1 fully left, while 255
    // gives 0.5 on both sides, so larger values narrow the image.
    float wR = 1.0f - wL;
    for (int i = 0; i < s.unison; ++i) {
        if ((s.unison & 1) && i == s.unison - 1) wL = wR = 0.5f;
        s.weightLeft[i] = wL;
        s.weightRight[i] = wR;
        // Copy 0 is never detuned and the last stays short of the full amount: four copies get 0,
        // 1/4, 1/2 and 3/4 of it.
        s.detuneOffset[i] = i * s.detune / s.unison;
        wL = 1.0f - wL;
        wR = 1.0f - wR;
    }
    for (int v = 0; v < 2 * voiceColumns_; ++v) voices_[v].applyEnvelopeTimes(p.data());
}

std::array<float, kUnisonOscillators> UnisonSynth::incrementsFor(int note) const {
    std::array<float, kUnisonOscillators> inc{};
    for (int j = 0; j < kUnisonOscillators; ++j) {
        // The high four bits are the octave and the low four the semitone. Note 0x45 is 4 x 12 + 5
        // = 53; transposed by +12 it is 65, which packs back to 0x55.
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
    // Without glide the toggle names the voice started last. That voice is released while its
    // partner starts, so the old note's tail overlaps the new note. With glide the same voice
    // carries on and the toggle stays.
    const int t = toggle_[c];
    const auto inc = incrementsFor(b);
    if (settings_.glideFrames == 0) {
        voices_[2 * c + t].release();
        voices_[2 * c + 1 - t].startNote(inc, 0);
        toggle_[c] = static_cast<std::uint8_t>(1 - t);
    } else {
        voices_[2 * c + t].startNote(inc, settings_.glideFrames);
    }
    // Clears the pending entry through the reference, so a note starts once and not again on the
    // next row.
    b = 0;
}

void UnisonSynth::tick() {
    const std::uint8_t* row = readRow();
    if (!row) return;
    for (int c = 0; c < voiceColumns_; ++c)
        if (row[kNoteColumn0 + c] != 0) pending_[c] = row[kNoteColumn0 + c];
    // Must come before the notes, which take transposition and glide from the new settings. Empty
    // cells leave the pending bytes alone.
    refreshSettings();
    for (int c = 0; c < voiceColumns_; ++c) handleNote(c);
}

int UnisonSynth::render(float* buffer, int frames, float scale) {
    for (int i = 0; i < 2 * frames; ++i) buffer[i] = 0.0f;  // routed input is discarded
    // The voices can share one work batch because they run in turn and each refills it. Remembered
    // filter coefficients may carry over between voices, as they depend only on type, q and
    // cutoff.
    for (int v = 0; v < 2 * voiceColumns_; ++v)
        voices_[v].render(buffer, frames, scale, settings_, env_, batch_, coefficients_);
    return voiceColumns_ > 0 ? 1 : 0;
}

// Each voice gets its own output, batch and coefficient storage, so parts share no work memory.
// Before this call parts_ is empty and parallelParts gives 0.
void UnisonSynth::prepareParts() {
    parts_.resize(2 * voiceColumns_);
    for (VoicePart& p : parts_) {
        p.output.assign(2 * static_cast<std::size_t>(kMaxBlockFrames), 0.0f);
        p.batch = std::make_unique<UnisonBatch>();
        p.coefficients = std::make_unique<BiquadBatch>();
    }
}

// Noise takes its draws from a generator common to all voices, and voices running side by side
// would take them in an unpredictable order.
bool UnisonSynth::drawsShared() const {
    for (int w : settings_.wave)
        if (w == 4) return true;
    return false;
}

int UnisonSynth::parallelParts() const { return drawsShared() ? 0 : static_cast<int>(parts_.size()); }

// The voice's output starts from +0, so each value is exactly what the voice adds in render
// (0 + x is x, and where x is -0 the sum it is added to cannot tell).
void UnisonSynth::renderPart(int v, const float*, int frames, float scale) {
    VoicePart& p = parts_[v];
    float* out = p.output.data();
    for (int i = 0; i < 2 * frames; ++i) out[i] = 0.0f;
    // Records whether the voice ran, which finishParts needs in order to skip idle ones.
    p.produced = voices_[v].render(out, frames, scale, settings_, env_, *p.batch, *p.coefficients);
}

int UnisonSynth::finishParts(float* buffer, int frames) {
    for (int i = 0; i < 2 * frames; ++i) buffer[i] = 0.0f;
    // Adds in voice order, the same order as render, because float sums depend on it.
    for (const VoicePart& p : parts_) {
        if (!p.produced) continue;
        const float* out = p.output.data();
        for (int i = 0; i < 2 * frames; ++i) buffer[i] += out[i];
    }
    return voiceColumns_ > 0 ? 1 : 0;
}

std::unique_ptr<Device> makeUnisonSynth(const DeviceInit& init) { return std::make_unique<UnisonSynth>(init); }

}  // namespace vexa::synth
