#include "synth/devices/reverb.h"

#include <algorithm>

#include "synth/float_mode.h"

namespace vexa::synth {

Reverb::Reverb(const DeviceInit& init) : Device(init, kReverbParamCount) {
    for (int k = 0; k < kReverbCombs; ++k) {
        combs_[k].length = kReverbCombLengths[k];
        combs_[k].left.assign(combs_[k].length, 0.0f);
        combs_[k].right.assign(combs_[k].length, 0.0f);
    }
    for (int j = 0; j < kReverbAllPasses; ++j) {
        allPasses_[j].length = kReverbAllPassLengths[j];
        allPasses_[j].left.assign(allPasses_[j].length, 0.0f);
        allPasses_[j].right.assign(allPasses_[j].length, 0.0f);
    }
}

int Reverb::render(float* buffer, int frames, float scale) {
    const float dry = params_[kReverbDry] / 255.0f;
    const float w = params_[kReverbWet] / 255.0f;
    const float wet = w * w;
    const float room = params_[kReverbRoom] / 255.0f;
    const float damping = params_[kReverbDamping] / 255.0f;
    const float undamped = 1.0f - damping;
    const float diffusion = params_[kReverbDiffusion] / 255.0f;
    treatDenormalsAsZero();

    for (int n = 0; n < frames; ++n) {
        const float xl = buffer[2 * n] / scale;
        const float xr = buffer[2 * n + 1] / scale;
        float sl = 0.0f, sr = 0.0f;
        for (Stage& c : combs_) {
            float& bl = c.left[c.position];
            float& br = c.right[c.position];
            const float outL = bl;
            const float outR = br;
            c.memoryLeft = c.memoryLeft * damping + outL * undamped;
            c.memoryRight = c.memoryRight * damping + outR * undamped;
            bl = xl + c.memoryLeft * room + 1e-24f;
            br = xr + c.memoryRight * room + 1e-24f;
            if (++c.position == c.length) c.position = 0;
            sl += outL;
            sr += outR;
        }
        float yl = sl, yr = sr;
        for (Stage& a : allPasses_) {
            float& bufL = a.left[a.position];
            float& bufR = a.right[a.position];
            const float bl = bufL;
            const float br = bufR;
            bufL = yl + bl * diffusion + 1e-24f;
            bufR = yr + br * diffusion + 1e-24f;
            if (++a.position == a.length) a.position = 0;
            yl = bl - yl;
            yr = br - yr;
        }
        buffer[2 * n] = (xl * dry + yl * wet) * scale + 1e-24f;
        buffer[2 * n + 1] = (xr * dry + yr * wet) * scale + 1e-24f;
    }
    return 1;
}

void Reverb::clearSignalState() {
    for (Stage& s : combs_) {
        std::fill(s.left.begin(), s.left.end(), 0.0f);
        std::fill(s.right.begin(), s.right.end(), 0.0f);
        s.memoryLeft = s.memoryRight = 0.0f;
    }
    for (Stage& s : allPasses_) {
        std::fill(s.left.begin(), s.left.end(), 0.0f);
        std::fill(s.right.begin(), s.right.end(), 0.0f);
    }
}

std::unique_ptr<Device> makeReverb(const DeviceInit& init) { return std::make_unique<Reverb>(init); }

}  // namespace vexa::synth
