#pragma once
// Chooses the quality of the next frames from the time the last ones took: when frames take
// longer than the budget, first the least visible work is lowered while the picture keeps
// its size and its edges stay sharp (ambient occlusion takes every second direction), then
// the picture is rendered at 3/4, then 1/2, of its size (and scaled up by the output);
// when the measured time, scaled by the step's relative cost, would fit the budget with
// room to spare, it goes back up.
// Decisions are made over windows of at least half a second, the frames just after a change
// are not counted, and going up waits two seconds after going down, so the step does not
// flicker. When frames keep up but a better prediction is impossible (a display that
// paces every frame to its refresh), a step up is tried after a wait that doubles every
// time the try fails.
#include <cstdint>

#include "content/frame_composition.h"

namespace vexa {

class ResolutionGovernor {
public:
    static constexpr int stepCount = 4;
    static constexpr float stepScales[stepCount] = {1.0f, 1.0f, 0.75f, 0.5f};
    static constexpr PostQuality stepPostQuality[stepCount] = {{false}, {true}, {true}, {true}};
    static constexpr const char* stepNames[stepCount] = {"FULL", "AO/2", "3/4", "1/2"};
    // A frame's cost at each step relative to full quality (CPU time at 1280x720 on llvmpipe,
    // docs/adaptive-quality.md): what the prediction for a step up scales by.
    static constexpr double stepCosts[stepCount] = {1.0, 0.88, 0.57, 0.33};

    // `displayFrameMs`: the display's frame time (1000 / refresh rate). `fixed`: always step 0.
    ResolutionGovernor(double displayFrameMs, bool fixed) : budgetMs_(displayFrameMs), fixed_(fixed) {}

    // After each presented frame, the time since the previous one. True when the step of the
    // next frame differs from this frame's.
    bool frameDone(double frameMs);

    int step() const { return step_; }
    float scale() const { return stepScales[step_]; }
    PostQuality postQuality() const { return stepPostQuality[step_]; }
    const char* stepName() const { return stepNames[step_]; }

private:
    void change(int step);

    double budgetMs_;
    bool fixed_;
    int step_ = 0;
    int skip_ = 2;         // frames not counted after a change (new targets, first uses)
    double windowMs_ = 0;  // the frames counted in the current window
    int windowFrames_ = 0;
    double sinceDownMs_ = 1e9;
    double keptUpMs_ = 0;        // how long frames have kept up at this step
    double probeWaitMs_ = 4000;  // how long they must before a step up is tried
    bool probing_ = false;       // the last step up was a try
};

}  // namespace vexa
