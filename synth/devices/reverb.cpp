/*
 * Adds reverberation to a stereo buffer in place. Each frame is divided by the scale and fed to
 * every comb, and their sum passes from one all-pass to the next; the blend with the dry signal is
 * scaled back on the way out. Lines, positions and damping memories persist between blocks, which
 * carries the tail across render calls.
 */
#include "synth/devices/reverb.h"

#include <algorithm>
#include <cstring>

#include "synth/float_mode.h"

namespace vexa::synth {

Reverb::Reverb(const DeviceInit& init) : Device(init, columnCount) {
    for (int k = 0; k < kReverbCombs; ++k) {
        combs_[k].length = kReverbCombLengths[k];
        combs_[k].line.assign(2 * static_cast<std::size_t>(combs_[k].length), 0.0f);
    }
    for (int j = 0; j < kReverbAllPasses; ++j) {
        allPasses_[j].length = kReverbAllPassLengths[j];
        allPasses_[j].line.assign(2 * static_cast<std::size_t>(allPasses_[j].length), 0.0f);
    }
}

namespace {
typedef float V2f __attribute__((vector_size(8)));

// memcpy reads the pair from any float address; a direct vector load would assume 8-byte
// alignment.
inline V2f load2(const float* p) {
    V2f v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store2(float* p, V2f v) { std::memcpy(p, &v, sizeof v); }
}  // namespace

int Reverb::render(float* buffer, int frames, float scale) {
    const float dry = params_[Reverb::dry] / 255.0f;
    const float w = params_[Reverb::wet] / 255.0f;
    const float wet = w * w;
    const float room = params_[Reverb::room] / 255.0f;
    const float damping = params_[Reverb::damping] / 255.0f;
    const float undamped = 1.0f - damping;
    const float diffusion = params_[Reverb::diffusion] / 255.0f;
    treatDenormalsAsZero();

    for (int n = 0; n < frames; ++n) {
        const V2f x = load2(buffer + 2 * n) / scale;
        V2f sum = {0.0f, 0.0f};
        for (Stage& c : combs_) {
            float* b = c.line.data() + 2 * c.position;
            // Reading the slot before overwriting it makes the delay exactly the line's length.
            const V2f out = load2(b);
            const V2f memory = load2(c.memory) * damping + out * undamped;
            store2(c.memory, memory);
            // The tiny offset lies far above the denormal range, so a dying tail doesn't sink into
            // it.
            store2(b, x + memory * room + 1e-24f);
            if (++c.position == c.length) c.position = 0;
            sum += out;
        }
        V2f y = sum;
        for (Stage& a : allPasses_) {
            float* b = a.line.data() + 2 * a.position;
            const V2f held = load2(b);
            store2(b, y + held * diffusion + 1e-24f);
            if (++a.position == a.length) a.position = 0;
            // Must follow the store, which needs the incoming y.
            y = held - y;
        }
        store2(buffer + 2 * n, (x * dry + y * wet) * scale + 1e-24f);
    }
    return 1;
}

// Positions can stay as they are: zeroed lines sound the same from any starting point.
void Reverb::clearSignalState() {
    for (Stage& s : combs_) {
        std::fill(s.line.begin(), s.line.end(), 0.0f);
        s.memory[0] = s.memory[1] = 0.0f;
    }
    for (Stage& s : allPasses_) std::fill(s.line.begin(), s.line.end(), 0.0f);
}

std::unique_ptr<Device> makeReverb(const DeviceInit& init) { return std::make_unique<Reverb>(init); }

}  // namespace vexa::synth
