#pragma once
// One clock value to one finished picture in the back buffer: the timeline is walked in
// table order and every active entry renders its scene through the deferred pipeline
// (shadow map, G-buffer, sky, SSAO, FXAA, depth of field, blur chain, tint, tone-mapped
// output into the centred 16:9 area), lays its title card over the picture, or fills the
// area with the fade colour. Only objects of the start-up build are used; nothing is
// created or freed here.
#include <cstdint>

namespace vexa {

class StartupBuild;
struct TimelineEntry;

class FrameComposition {
public:
    explicit FrameComposition(StartupBuild& objects) : objects_(objects) {}

    // Pumps at most one window message, clears the back buffer and draws the frame for t
    // milliseconds. The caller presents.
    void compose(std::uint32_t t);

    // The scale of the picture inside the back buffer ("v2Sizes").
    void pictureScale(float out[2]) const;

private:
    void setUpFrame();
    void renderScene(const TimelineEntry& entry, float progress, float fade);
    void shadowPass(const TimelineEntry& entry, float progress);
    void gBufferPass(const TimelineEntry& entry, float progress);
    void skyPass(const TimelineEntry& entry, float progress);
    void postProcess(const TimelineEntry& entry);
    void drawOutput(float fade);
    void drawOverlay(int card, float fade);
    void drawFadeColour();

    StartupBuild& objects_;
    float sizes_[2] = {1.0f, 1.0f};
};

}  // namespace vexa
