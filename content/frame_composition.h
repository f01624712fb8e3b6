#pragma once
// One clock value to one finished picture in the back buffer: the timeline is walked in
// table order and every active entry renders its scene through the deferred pipeline
// (shadow map, G-buffer, sky, SSAO, FXAA, depth of field, blur chain, tint, tone-mapped
// output into the centred 16:9 area), lays its title card over the picture, or fills the
// area with the fade colour. Only objects of the start-up build are used; nothing is
// created or freed here.
#include <cstdint>

#include "scene/camera.h"

namespace vexa {

class RenderTarget;

// What the post-processing chain may leave out, below what the eye notices first: the first
// step down of the player's quality. Ambient occlusion then takes every second direction.
struct PostQuality {
    bool fewerOcclusionSamples = false;
};
class StartupBuild;
enum class PostTarget : std::uint8_t;
struct PostStep;
struct Timeline;
struct TimelineEntry;
const Timeline& compiledTimeline();

// Told each time a pass of the frame has been issued (its name: "clears", "shadow",
// "shadow mips", "G-buffer", "sky", "SSAO", ...). The per-pass benchmark waits for the GPU
// there and reads the clock; the presentations handle the window's events there.
class PassObserver {
public:
    virtual void passIssued(const char* pass) = 0;

protected:
    ~PassObserver() = default;
};

class FrameComposition {
public:
    explicit FrameComposition(StartupBuild& objects) : objects_(objects) {}

    // Clears the back buffer and draws the frame for t milliseconds, telling the pass
    // observer after every pass. The caller handles the window's events (between the passes
    // through its observer, see app/window_events.h) and presents.
    void compose(std::uint32_t t);

    // Composes two frames that are not shown and waits for the GPU: a driver translates a
    // program on its first use with each combination of targets and states (on a software
    // renderer tens of milliseconds per program), and a scene entry with its title card and
    // the closing colour use every program in every state the presentation draws it in.
    // Run once after the start-up build, before the first frame.
    void warmUp();

    // The scale of the picture inside the back buffer ("v2Sizes").
    void pictureScale(float out[2]) const;

    void setPassObserver(PassObserver* observer) { observer_ = observer; }
    // The timeline the frames follow (the compiled-in one until set); it must outlive the
    // frames composed with it.
    void setTimeline(const Timeline& timeline) { timeline_ = &timeline; }
    const Timeline& timeline() const { return *timeline_; }
    void setPostQuality(PostQuality quality) { postQuality_ = quality; }

private:
    void setUpFrame();
    void renderScene(const TimelineEntry& entry, float progress, float fade);
    void shadowPass(const TimelineEntry& entry, float progress);
    void gBufferPass(const TimelineEntry& entry, float progress);
    void skyPass(const TimelineEntry& entry, float progress);
    // Runs the post-processing chain; returns the target that holds the finished picture.
    const RenderTarget* postProcess(const TimelineEntry& entry);
    const RenderTarget* postTarget(PostTarget target, const RenderTarget* picture) const;
    void runPostStep(const PostStep& step, const TimelineEntry& entry, const RenderTarget* picture,
                     const RenderTarget* output);
    // Binds the step's inputs to `program`; returns how many it has.
    template <typename Program>
    std::uint32_t bindPostInputs(Program& program, const PostStep& step, const RenderTarget* picture);
    void drawOutput(const RenderTarget& picture, float fade);
    void drawOverlay(int card, float fade);
    void drawFadeColour();
    void issued(const char* pass) {
        if (observer_ != nullptr) observer_->passIssued(pass);
    }

    StartupBuild& objects_;
    float sizes_[2] = {1.0f, 1.0f};
    CameraState camera_;  // of the scene drawn last, for the sky and the post chain
    PassObserver* observer_ = nullptr;
    const Timeline* timeline_ = &compiledTimeline();
    PostQuality postQuality_;
};

}  // namespace vexa
