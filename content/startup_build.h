#pragma once
// Every object of the presentation, created once before the music starts and in a fixed
// order: targets, compute passes (with the one-off BRDF lookup table), effects (the
// programs of shaders/programs.def in the table's order, each as its row's stage), the two
// full-screen quads, the seven scenes and three title cards, the sky sphere, samplers and
// pipeline states. Frame composition refers to these objects by their names and creates
// nothing; FrameComposition::warmUp composes two frames with them that are not shown.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/scene.h"
#include "content/scene_builders.h"
#include "content/title_cards.h"
#include "gpu/compute_pass.h"
#include "gpu/effect.h"
#include "gpu/full_screen_quad.h"
#include "gpu/sampler.h"
#include "gpu/texture.h"
#include "scene/shape_node.h"
#include "shaders/programs.h"

namespace vexa {

class GraphicsDevice;

struct RenderSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The 16:9 area inside a screen of `width` x `height`, computed in single precision (in
// double, 1920 / (16/9) would truncate to 1079). A size that is not positive gives 0 x 0.
RenderSize renderSizeFor(std::int32_t width, std::int32_t height);

constexpr std::uint32_t shadowMapSize = 2048;
// The material program reads the shadow map at this level only, so its chain stops there.
constexpr float shadowMapLevel = 1.0f;
constexpr std::uint32_t brdfLutSize = 512;
constexpr std::uint32_t blurTargetCount = 3;

// The blur targets halve the render size once per level with an unsigned shift.
RenderSize blurTargetSize(RenderSize renderSize, std::uint32_t level);  // level 1..3

class StartupBuild {
public:
    explicit StartupBuild(GraphicsDevice& device);
    ~StartupBuild();
    StartupBuild(const StartupBuild&) = delete;
    StartupBuild& operator=(const StartupBuild&) = delete;

    // Creates everything in order. No result is checked: an object that fails stays empty
    // and drawing with it does nothing.
    void build(RenderSize renderSize);
    // The first half of the shutdown: the blend and rasterizer states.
    void releasePipelineStates();
    // The second half, after the music has stopped: everything else in reverse order of
    // creation. The scenes and title cards stay; they go with this object.
    void releaseAll();

    // The picture's size inside the screen: the output draws the picture at this size.
    RenderSize renderSize() const { return renderSize_; }
    // The size the scene targets have: the render size, or less while a slow renderer keeps
    // up by rendering fewer pixels (the output then scales the picture up).
    RenderSize internalSize() const { return internalSize_; }
    // Makes the targets sized by the render size anew at `size` (at most the render size):
    // the scene depth, the G-buffer, the post and the blur targets. Not for the steady
    // frame loop: it frees and allocates GPU memory. Their contents are undefined after.
    void resizeTargets(RenderSize size);
    GraphicsDevice& device() const { return device_; }

    // The objects, null until `build` makes them and again after `releaseAll`.
    // Targets and depth buffers, in creation order.
    std::unique_ptr<DepthBuffer> sceneDepth;
    std::unique_ptr<RenderTarget> colourTarget;
    std::unique_ptr<RenderTarget> normalTarget;
    std::unique_ptr<RenderTarget> positionTarget;
    std::unique_ptr<RenderTarget> depthTarget;  // R32F: the camera distance of positionTarget's w
    std::unique_ptr<RenderTarget> postTargetB;
    std::unique_ptr<RenderTarget> postTargetA;
    std::unique_ptr<RenderTarget> shadowMap;
    std::unique_ptr<DepthBuffer> shadowDepth;
    std::unique_ptr<RenderTarget> blurTargets[blurTargetCount];  // half, quarter, eighth size
    std::unique_ptr<RenderTarget> brdfLut;

    // The programs, by their row in the table: a compute pass for a Compute row, an effect
    // for a VertexPixel row (the other pointer stays null).
    struct ProgramObject {
        std::unique_ptr<ComputePass> pass;
        std::unique_ptr<Effect> effect;
        bool isCompiled() const;
        void reset();
    };
    ProgramObject programs[shaders::programCount];
    ComputePass& pass(shaders::Program program) const { return *programs[shaders::index(program)].pass; }
    Effect& effect(shaders::Program program) const { return *programs[shaders::index(program)].effect; }
    // Compiles the program from `text` (its embedded text, or a replacement) as its row's
    // stage says, into its object, made if there is none yet. A program compiled again
    // replaces its first compile in place: the quads and meshes made with its vertex
    // program keep it. False when it did not compile; the object is then empty and drawing
    // with it does nothing.
    bool compileProgram(shaders::Program program, std::string_view text);

    // The texts `build` compiles, by row: the embedded ones unless set before `build`. A text
    // that does not compile there is noted in `programFailures` and the embedded text is
    // compiled in its place.
    std::string_view programTexts[shaders::programCount];
    struct ProgramFailure {
        shaders::Program program;
        std::string log;  // the compiler's
    };
    std::vector<ProgramFailure> programFailures;
    // Compiles `text` in place of the program drawing, between frames, once a first compile
    // beside it has shown that it compiles: false with the compiler's `log` otherwise, and the
    // old program draws on. `dropped` gets the names the old program declared that the new
    // one does not (what the frame goes on setting in vain). The BRDF table is computed
    // again when its program changes.
    bool replaceProgram(shaders::Program program, std::string_view text, std::string& log,
                        std::vector<std::string>& dropped);
    // Compiles `text` as the program's stage says into `trial` on `device`; false with the
    // compiler's `log` when it does not compile.
    static bool compileTrial(GraphicsDevice& device, shaders::Program program, std::string_view text,
                             ProgramObject& trial, std::string& log);

    // Meshes.
    std::unique_ptr<FullScreenQuad> outputQuad;
    std::unique_ptr<FullScreenQuad> overlayQuad;
    std::unique_ptr<ShapeNode> skySphere;

    // Content, by timeline number: scenes[0] is Scene 1. A card whose texture could not be
    // made (or a build without text) has a null entry in titleCardTextures: no overlay.
    std::unique_ptr<Scene> scenes[sceneCount];
    TitleCardImage titleCards[titleCardCount];
    const Texture* titleCardTextures[titleCardCount] = {};

    // Samplers and pipeline states.
    std::unique_ptr<Sampler> wrapSampler;
    std::unique_ptr<Sampler> clampSampler;
    std::unique_ptr<RasterizerState> defaultRasterizer;
    std::unique_ptr<BlendState> opaqueBlend;
    std::unique_ptr<BlendState> alphaBlend;
    std::unique_ptr<RasterizerState> noCullRasterizer;

private:
    void compileStartupProgram(shaders::Program program);
    void createTargets();
    void createSizedTargets(RenderSize size);
    void createPasses();
    void computeBrdfLut();
    void createEffects();
    void createQuads();
    void buildScenes();
    void buildTitleCards();
    void buildSkySphere();
    void createStates();

    GraphicsDevice& device_;
    RenderSize renderSize_;
    RenderSize internalSize_;
};

// The frame constants kept with these objects.
constexpr float glowTint[4] = {1.0f, 0.44f, 0.44f, 1.0f};
constexpr float fadeColour[3] = {1.0f, 0.96f, 0.98f};
constexpr float targetClearColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace vexa
