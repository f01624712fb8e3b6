#pragma once
// Type 22: a stereo reverb of the comb-and-all-pass kind. Per channel, eight damped feedback
// combs in parallel, then four all-passes in series, mixed with the dry signal. It renders in
// every block, so its tail keeps sounding after its sources stop.
//
// The two channels run side by side with the same arithmetic, as the two lanes of one vector
// (each line holds left and right of a frame next to each other). The delay lines are as long
// as their stages (at most 1617 frames), which behaves exactly like longer lines read only
// over those lengths.
#include <array>
#include <memory>
#include <vector>

#include "synth/device.h"
#include "synth/device_columns.h"

namespace vexa::synth {

constexpr int kReverbCombs = 8;
constexpr int kReverbAllPasses = 4;
constexpr std::array<int, kReverbCombs> kReverbCombLengths = {1557, 1617, 1491, 1422, 1277, 1356, 1188, 1116};
constexpr std::array<int, kReverbAllPasses> kReverbAllPassLengths = {225, 557, 441, 341};

#define VEXA_REVERB_COLUMNS(X) X(dry) X(wet) X(room) X(damping) X(diffusion)

class Reverb : public Device {
public:
    enum Column { VEXA_REVERB_COLUMNS(VEXA_COLUMN_ENUMERATOR) columnCount };
    static constexpr std::string_view columnNames[] = {VEXA_REVERB_COLUMNS(VEXA_COLUMN_NAME)};
    explicit Reverb(const DeviceInit& init);
    int render(float* buffer, int frames, float scale) override;
    bool setsFloatMode() const override { return true; }  // it flushes denormals from its first render on
    // The all-pass stages have a gain of up to about 255 at high diffusion, so a loud input can
    // grow past the float range; the renderer then calls this, and the reverb starts again
    // from silence. Finite values follow the arithmetic above unchanged.
    void clearSignalState() override;

private:
    struct Stage {
        std::vector<float> line;  // frame n: left at 2n, right at 2n + 1
        int length = 1;
        int position = 0;
        float memory[2] = {0.0f, 0.0f};  // combs only: the damping memory, left and right
    };
    std::array<Stage, kReverbCombs> combs_;
    std::array<Stage, kReverbAllPasses> allPasses_;
};

std::unique_ptr<Device> makeReverb(const DeviceInit& init);

}  // namespace vexa::synth
