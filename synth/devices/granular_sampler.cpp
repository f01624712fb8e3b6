/*
 * Plays a sample as many short overlapping grains, each with its own start, direction, gain, step
 * and pan. A row reaches tick, which recomputes the shared settings and starts or releases voices;
 * render then clears the block and mixes in the voices that are not idle, spawning grains at a set
 * interval and applying one envelope per grain and another over the voice. Each note column owns
 * two voices, so an old note can end while a new one begins. The song and bank variants differ in
 * sample source, pitch mapping and edge handling.
 */
#include "synth/devices/granular_sampler.h"

#include <algorithm>
#include <cmath>

#include "synth/devices/sample_extra.h"
#include "synth/numeric.h"
#include "synth/song.h"

namespace vexa::synth {

namespace {

// Samples a GSM 6.10 sample may decode to beyond its stored length.
constexpr std::uint32_t kGsmHeadroomSamples = 10000;

// Derived values are computed with double intermediates and rounded once when stored, as
// the render thread's double-precision unit does; the sample arithmetic stays single precision.
double unit(std::uint8_t p) { return p / 255.0; }

// (p/255)^4 x 440999 + 1 frames: 1 frame to 10 s, the power in single precision.
std::uint32_t envelopeTime(std::uint8_t p) {
    const float power = std::pow(static_cast<float>(unit(p)), 4.0f);
    // The added 1 keeps every stage at least one frame long. The fourth power gives fine control
    // over short times: byte 128 yields about 28,000 frames, not half the range.
    return truncToUint32(static_cast<double>(power) * 440999.0 + 1.0);
}

GrainEnvelope envelopeFrom(std::uint8_t a, std::uint8_t d, std::uint8_t s, std::uint8_t h, std::uint8_t r) {
    return {envelopeTime(a), envelopeTime(d), static_cast<float>(unit(s)), envelopeTime(h), envelopeTime(r)};
}

}  // namespace

// The bank variant has one parameter more, the pitch spread.
GranularSampler::GranularSampler(const DeviceInit& init, bool bank)
    : Device(init, bank ? 17 : 16), bank_(bank), columns_(std::clamp(init.voiceColumns, 0, kMaxNoteColumns)) {
    // Two zeros stand in for the padding that setSample adds, so a length of 0 still has both
    // interpolation reads in bounds.
    samples_.assign(2, 0);
}

// Takes ownership of the samples and keeps two zero samples after the end, because renderVoice may
// read index length and the one after it.
void GranularSampler::setSample(std::vector<std::int16_t> samples, int length) {
    samples_ = std::move(samples);
    length_ = std::clamp(length, 0, static_cast<int>(samples_.size()));
    samples_.resize(static_cast<std::size_t>(length_) + 2, 0);
    // resize zeroes only elements it adds. When the buffer was longer than length, these two slots
    // still hold old contents and have to be cleared by hand.
    samples_[length_] = 0;
    samples_[length_ + 1] = 0;
    hasSample_ = true;
    const auto limit = static_cast<std::uint32_t>(length_);
    // Loop points must be set before this call, since they are only limited to the sample here.
    loopStart_ = std::min(loopStart_, limit);
    loopEnd_ = std::min(loopEnd_, limit);
    // The grain centre depends on the length, so the settings are stale once the sample changes.
    updateSettings();
}

// Maps a column of the 17-column layout to the stored bytes. The song variant lacks pitchSpread,
// so it reads as 0 there and later columns sit one place lower.
int GranularSampler::param(Column p) const {
    if (bank_) return params_[p];
    if (p == pitchSpread) return 0;
    return params_[p < pitchSpread ? p : p - 1];
}

void GranularSampler::updateSettings() {
    auto x = [&](Column p) { return unit(static_cast<std::uint8_t>(param(p))); };
    auto byte = [&](Column p) { return static_cast<std::uint8_t>(param(p)); };
    Settings& s = settings_;
    // Frames between spawns, so a larger byte means fewer grains: 0 spawns on every frame, 255
    // every 88200 frames.
    s.spawnInterval = truncToInt(x(density) * 88199.0 + 1.0);
    // For 1000 samples, position 0 gives 1 and position 255 gives 998, which stays clear of both
    // ends.
    s.centre = truncToInt((static_cast<double>(length_) - 3.0) * x(position) + 1.0);
    s.spread = static_cast<float>(x(positionSpread) * 44100.0);
    s.level = static_cast<float>(x(level));
    s.gainSpread = static_cast<float>(x(levelSpread));
    s.panSpread = static_cast<float>(x(panSpread));
    s.pitchSpread = static_cast<float>(x(pitchSpread) * 0.1);
    s.grain = envelopeFrom(byte(grainAttack), byte(grainDecay), byte(grainSustain), byte(grainHold),
                           byte(grainRelease));
    s.voice = envelopeFrom(byte(attack), byte(decay), byte(sustain), byte(hold), byte(release));
}

void GranularSampler::tick() {
    const std::uint8_t* row = readRow();
    if (!row) return;
    // The note bytes follow the parameters in the row, one for each voice column.
    const int notes = parameterCount_;
    for (int c = 0; c < columns_; ++c)
        if (row[notes + c] != 0) pending_[c] = row[notes + c];
    // Every voice shares the device's parameters, so one recomputation serves them all.
    updateSettings();
    for (int c = 0; c < columns_; ++c) {
        if (pending_[c] == 0) continue;
        if (pending_[c] == 0xFF) {
            for (int v = 2 * c; v <= 2 * c + 1; ++v)
                if (!voices_[v].idle) releaseVoice(voices_[v]);
            // The release stays pending and is repeated on later rows until a note replaces it.
            continue;
        }
        // The column's two voices take turns. With toggle 0, voice 2c is released and 2c + 1
        // starts; the next note does the reverse, so the sounding note is not cut off.
        const int t = toggle_[c];
        releaseVoice(voices_[2 * c + t]);
        startNote(voices_[2 * c + 1 - t], pending_[c]);
        toggle_[c] = 1 - t;
        pending_[c] = 0;
    }
}

void GranularSampler::startNote(Voice& v, int note) {
    v.idle = false;
    v.time = 0;
    // A zero countdown makes the first rendered frame spawn a grain at once.
    v.spawnCountdown = 0;
    v.ratio = noteRatio(note);
}

void GranularSampler::releaseVoice(Voice& v) {
    const GrainEnvelope& g = settings_.grain;
    // The max never moves time backwards, so releasing a voice again does not rewind it.
    v.time = std::max(v.time, g.attack + g.decay + g.hold);
}

void GranularSampler::spawnGrain(Voice& v) {
    Grain* g = nullptr;
    for (Grain& candidate : v.grains)
        if (!candidate.active) {
            g = &candidate;
            break;
        }
    // With all slots busy the grain is dropped; renderVoice has already restarted the countdown,
    // so the next try comes a full interval later.
    if (!g) return;
    const Settings& s = settings_;
    const float length = static_cast<float>(length_);

    const double spread = s.spread;
    // A draw of 0.5 lands on the centre, and other draws spread evenly to both sides before the
    // clamp to 1 and length.
    float p = static_cast<float>(env_.synthRandomUnit() * spread + s.centre - spread / 2.0);
    if (p <= 1.0f) p = 1.0f;
    if (p >= length) p = length;
    g->position = p;

    if (bank_ && forwardOnly_)
        g->direction = 1.0f;
    else
        g->direction = (env_.synthRandom() & 1) ? -1.0f : 1.0f;

    // The spread only takes away from the level: level 0.8, spread 0.5 and a draw of 0.5 give
    // 0.55.
    const double gain = env_.synthRandomUnit() * static_cast<double>(s.gainSpread) + s.level - s.gainSpread;
    g->gain = static_cast<float>(std::clamp(gain, 0.0, 1.0));
    if (bank_)
        g->step = static_cast<float>(v.ratio + (env_.synthRandomUnit() - 0.5) * s.pitchSpread);
    else
        g->step = v.ratio;
    const double panSpread = s.panSpread;
    g->pan = static_cast<float>(env_.synthRandomUnit() * panSpread + 0.5 - panSpread / 2.0);
    // Square roots keep the summed power of both sides constant: pan 0.5 gives about 0.707 each.
    // The max avoids the root of a negative number.
    g->leftGain = std::sqrt(std::max(0.0f, 1.0f - g->pan));
    g->rightGain = std::sqrt(std::max(0.0f, g->pan));
    g->age = 0;
    g->active = true;
    // This count must match the number of active flags, because renderVoice stops scanning once it
    // has seen that many grains.
    ++v.activeGrains;
}

namespace {

// floor() as an integer, equal to floorToInt for every input, without a library call in the
// common range (the baseline instruction set has no rounding instruction).
inline std::int64_t floorPosition(float x) {
    // The cast truncates towards zero, so negative fractions need one less: -2.5 becomes -2, then
    // -3. NaN fails both comparisons and takes the library path.
    if (x > -2.0e9f && x < 2.0e9f) {
        const auto i = static_cast<std::int64_t>(x);
        return static_cast<float>(i) > x ? i - 1 : i;
    }
    return truncToInt64(std::floor(x));
}

// What the boundary rule needs, gathered once per block.
struct Boundary {
    bool bank;
    int mode;
    float last;               // type 21: L - 1
    std::uint32_t lastIndex;  // type 23: L - 1 as unsigned
    std::uint32_t loopStart;
    std::uint32_t loopEnd;
};

// Applies the boundary rule after a grain moved; false when the grain ends.
inline bool keepInside(const Boundary& b, GranularSampler::Grain& g) {
    if (!b.bank) {
        const bool low = g.position <= 0.0f;
        const bool high = !low && g.position >= b.last;
        // Most moves stay between the edges, so the loop mode matters only once one is reached.
        if (!low && !high) return true;
        if (b.mode == 1) {
            g.position = low ? b.last : 0.0f;
        } else if (b.mode == 2) {
            g.position = low ? b.last : 0.0f;
            g.direction = low ? -1.0f : 1.0f;
        } else {
            return false;
        }
        return true;
    }
    // The loop points compare with the integer part of the position, taken as unsigned.
    const auto k = static_cast<std::uint32_t>(floorPosition(g.position));
    if (b.mode == 1) {
        // The direction test lets a forward grain pass the loop start. Without it, a grain just
        // wrapped there with a step of 0.5 would be thrown straight to the loop end.
        if (k <= b.loopStart && g.direction < 0.0f)
            g.position = static_cast<float>(b.loopEnd);
        else if (k >= b.loopEnd)
            g.position = static_cast<float>(b.loopStart);
    } else if (b.mode == 2) {
        if (k <= b.loopStart) {
            g.position = static_cast<float>(b.loopStart);
            g.direction = 1.0f;
        } else if (k >= b.loopEnd) {
            g.position = static_cast<float>(b.loopEnd);
            g.direction = -1.0f;
        }
    } else if (k == 0 || k >= b.lastIndex) {
        // A position just below zero floors to -1, which as unsigned is 4294967295, so the upper
        // test ends that grain as well.
        return false;
    }
    return true;
}

}  // namespace

// Adds one voice to the block frame by frame, and stops early once the voice envelope ends.
void GranularSampler::renderVoice(Voice& v, float* buffer, int frames, float scale) {
    const std::int16_t* s = samples_.data();
    const Settings& set = settings_;
    const GrainEnvelope grainEnvelope = set.grain;
    const GrainEnvelope voiceEnvelope = set.voice;
    const int length = length_;
    const Boundary boundary{
        bank_,      loopMode_, static_cast<float>(length_ - 1), static_cast<std::uint32_t>(length_) - 1u,
        loopStart_, loopEnd_};
    for (int i = 0; i < frames && !v.idle; ++i) {
        if (v.spawnCountdown == 0) {
            v.spawnCountdown = set.spawnInterval;
            spawnGrain(v);
        }
        float left = 0.0f;
        float right = 0.0f;
        // Read after the spawn, so a new grain sounds in this same frame. Endings are counted
        // separately to keep the scan limit fixed while slots are freed.
        const int active = v.activeGrains;
        int finished = 0;
        for (int seen = 0, slot = 0; slot < kGrainsPerVoice && seen < active; ++slot) {
            Grain& g = v.grains[slot];
            if (!g.active) continue;
            ++seen;
            // Positions stay inside the sample; the clamp only guards the two padding reads.
            const int k = static_cast<int>(std::clamp<std::int64_t>(floorPosition(g.position), 0, length));
            const float a = static_cast<float>(s[k]) * g.gain / 32766.0f;
            const float b = static_cast<float>(s[k + 1]) * g.gain / 32766.0f;
            // Linear interpolation between two neighbouring samples, weighted by the fractional
            // part of the position.
            float out = a + (b - a) * (g.position - static_cast<float>(k));
            bool ended = false;
            out *= grainEnvelope.value(g.age, ended);
            ++g.age;
            left += g.leftGain * out;
            right += g.rightGain * out;
            g.position += g.step * g.direction;
            // The grain's last value is already mixed in by now, so freeing the slot loses
            // nothing.
            if (ended || !keepInside(boundary, g)) {
                g.active = false;
                ++finished;
            }
        }
        v.activeGrains = active - finished;
        bool ended = false;
        const float e = voiceEnvelope.value(v.time, ended);
        if (ended) {
            v.idle = true;
            // In the song variant, leftover grains stay frozen in their slots and carry on when
            // this voice next starts.
            if (bank_) {
                for (Grain& g : v.grains) g.active = false;
                v.activeGrains = 0;
            }
        }
        buffer[2 * i] += left * scale * e;
        buffer[2 * i + 1] += right * scale * e;
        ++v.time;
        --v.spawnCountdown;
    }
}

int GranularSampler::render(float* buffer, int frames, float scale) {
    // The voices add to the buffer, so it has to be cleared first, and it is silent even when no
    // sample is loaded.
    std::fill(buffer, buffer + 2 * frames, 0.0f);
    if (!hasSample_) return 0;
    for (int v = 0; v < 2 * columns_; ++v)
        if (!voices_[v].idle) renderVoice(voices_[v], buffer, frames, scale);
    // With a sample and at least one column the result is 1, even while every voice is idle.
    return columns_ > 0 ? 1 : 0;
}

SongGranularSampler::SongGranularSampler(const DeviceInit& init) : GranularSampler(init, false) {
    const auto stored = parseGranularExtra(init.extra);
    if (!stored) {
        setSample({}, 0);  // cannot come from the reader; plays silence
        return;
    }
    loopMode_ = stored->loopMode;
    const std::uint32_t n = std::min(stored->decodedSamples, platform::kMaxDecodedSamples);
    if (!stored->compressed) {
        std::vector<std::int16_t> samples(n);
        // Joins two bytes, low one first: 0x34 and 0x12 become 0x1234.
        for (std::uint32_t i = 0; i < n; ++i)
            samples[i] = static_cast<std::int16_t>(stored->data[2 * i] | (stored->data[2 * i + 1] << 8));
        setSample(std::move(samples), static_cast<int>(n));
        return;
    }
    std::vector<std::int16_t> samples(n + kGsmHeadroomSamples, 0);
    std::size_t bytes = 0;
    if (init.services.decoder) bytes = init.services.decoder->decodeGsm(stored->waveFormat, stored->data, samples);
    // The decoder reports bytes, two per sample, so 1000 bytes make 500 samples. Without a decoder
    // the length is 0. setSample then trims the unused headroom.
    const auto length = static_cast<int>(std::min<std::size_t>(bytes / 2, samples.size()));
    setSample(std::move(samples), length);
}

float SongGranularSampler::noteRatio(int note) const {
    // Note 0x41 is the reference: it plays the sample at a step of exactly 1.
    return static_cast<float>(static_cast<double>(frequencies_[note]) / frequencies_[0x41]);
}

BankGranularSampler::BankGranularSampler(const DeviceInit& init) : GranularSampler(init, true) {
    const auto ref = parseBankExtra(init.extra);
    // On this return and the one after a failed read, hasSample_ is not set, so render gives
    // silence and returns 0.
    if (!ref) return;
    loopMode_ = ref->flags & 3;
    forwardOnly_ = (ref->flags & 4) != 0;
    rootKey_ = ref->rootKey;
    loopStart_ = ref->loopStart;
    loopEnd_ = ref->loopEnd;
    std::vector<std::int16_t> samples;
    if (!init.services.soundBank || !init.services.soundBank->readWave(ref->offset, samples)) return;
    if (samples.size() > platform::kMaxDecodedSamples) samples.resize(platform::kMaxDecodedSamples);
    const int length = static_cast<int>(samples.size());
    setSample(std::move(samples), length);
}

int BankGranularSampler::bankNoteEntry(int note, int rootKey) {
    // Turns the note's octave and semitone nibbles into a semitone count relative to the root key.
    // Note 0x41 with root key 60 gives 12 x 9 - 60 + 1 = 49.
    const int k = 12 * ((note >> 4) + 5) - rootKey + (note & 15);
    // Packs the count back into nibbles: 49 is octave 4, semitone 1, so 0x41 again and a step of
    // 1. Negative counts stay negative here and clamp to entry 0.
    const int m = (k / 12) * 16 | (k % 12);
    return std::clamp(m, 0, 254);
}

float BankGranularSampler::noteRatio(int note) const {
    return static_cast<float>(static_cast<double>(frequencies_[bankNoteEntry(note, rootKey_)]) / frequencies_[0x41]);
}

std::unique_ptr<Device> makeGranularSampler(const DeviceInit& init) {
    return std::make_unique<SongGranularSampler>(init);
}

std::unique_ptr<Device> makeBankGranularSampler(const DeviceInit& init) {
    return std::make_unique<BankGranularSampler>(init);
}

}  // namespace vexa::synth
