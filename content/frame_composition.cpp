/*
 * Draws one frame for a clock value with the objects of the start-up build. compose clears the
 * shared targets and walks the timeline. For a scene entry the shadow map feeds the G-buffer, the
 * G-buffer and the matrices kept in camera_ feed the sky and the post chain, and the picture the
 * chain ends with is blended into the back buffer. Title cards and the fade colour go to the back
 * buffer directly. The passes share targets, texture bindings, blend and rasterizer state, so
 * their order matters.
 */
#include "content/frame_composition.h"

#include "content/post_chain.h"
#include "content/startup_build.h"
#include "content/timeline.h"
#include "gpu/graphics_device.h"
#include "scene/camera.h"
#include "scene/visibility.h"

namespace vexa {

namespace {

constexpr float shadowClear[4] = {1000.0f, 1000.0f, 1.0f, 1.0f};  // both moments start far away
constexpr std::uint32_t unboundSlots = 8;
constexpr std::uint32_t warmUpSceneTime = 28000;   // Scene 2 under title card 1
constexpr std::uint32_t warmUpPlainTime = 135000;  // the closing colour

void setViewport(GraphicsDevice& device, std::uint32_t width, std::uint32_t height) {
    platform::Viewport viewport;
    viewport.width = static_cast<float>(width);
    viewport.height = static_cast<float>(height);
    device.gpu()->setViewport(viewport);
}

}  // namespace

// The picture's share of the back buffer on each axis: a render size of 1920x1080 in a 1920x1200
// back buffer gives 1.0 and 0.9. A zero device size gives 1.0 instead of a division by zero.
void FrameComposition::pictureScale(float out[2]) const {
    GraphicsDevice& device = objects_.device();
    const RenderSize size = objects_.renderSize();
    out[0] = device.width() != 0 ? static_cast<float>(size.width) / static_cast<float>(device.width()) : 1.0f;
    out[1] = device.height() != 0 ? static_cast<float>(size.height) / static_cast<float>(device.height()) : 1.0f;
}

// Without a GPU device this returns before anything is drawn or reported. Several entries can be
// active at one time; they are drawn in table order, so a later one lies over an earlier one, and
// within an entry the scene comes before its card.
void FrameComposition::compose(std::uint32_t t) {
    if (objects_.device().gpu() == nullptr) return;
    setUpFrame();
    for (const TimelineEntry& entry : *timeline_) {
        if (!isActive(entry, t)) continue;
        const float p = progress(entry, t);
        const float f = fade(entry, p);
        if (entry.scene != 0) renderScene(entry, p, f);
        if (entry.overlay != 0) drawOverlay(entry.overlay, f);
        if (entry.scene == 0 && entry.overlay == 0) drawFadeColour();
    }
}

// Goes through compose, so a pass observer that is already set is told of these passes too.
void FrameComposition::warmUp() {
    platform::GpuDevice* gpu = objects_.device().gpu();
    if (gpu == nullptr) return;
    compose(warmUpSceneTime);
    compose(warmUpPlainTime);
    gpu->finish();
}

void FrameComposition::setUpFrame() {
    StartupBuild& o = objects_;
    GraphicsDevice& device = o.device();
    // Taken anew for every frame, so the three draws that pass sizes_ on follow a change of the
    // back buffer or render size.
    pictureScale(sizes_);
    device.clearBackBuffer(targetClearColour);
    o.sceneDepth->clearDepth(1.0f);
    o.shadowMap->clear(shadowClear[0], shadowClear[1], shadowClear[2], shadowClear[3]);
    o.shadowDepth->clearDepth(1.0f);
    // The G-buffer's targets are not cleared: the sky rewrites every pixel that geometry
    // leaves uncovered (a test fills them with a marker and finds none of it after the sky).
    o.effect(shaders::Program::Pbr).setSampler("smpWrap", o.wrapSampler.get());
    o.effect(shaders::Program::Pbr).setSampler("smpClamp", o.clampSampler.get());
    // Nothing bound by the previous frame may still be an input when its texture becomes a target
    // in this one; drawOutput, for example, does not unbind its picture.
    for (std::uint32_t slot = 0; slot < unboundSlots; ++slot) {
        device.gpu()->setShaderResource(platform::ShaderStage::Pixel, slot, {});
        device.gpu()->setShaderResource(platform::ShaderStage::Compute, slot, {});
    }
    issued("clears");
}

// entry.scene counts from 1, so scene 1 is scenes[0]; compose has already ruled out 0. The passes
// depend on each other: the G-buffer reads the shadow map, the sky needs the depth and camera the
// G-buffer pass leaves, and the post chain reads all the G-buffer targets.
void FrameComposition::renderScene(const TimelineEntry& entry, float progress, float fade) {
    StartupBuild& o = objects_;
    const Scene* scene = o.scenes[entry.scene - 1].get();
    if (scene == nullptr || scene->root == nullptr) return;
    Effect& pbr = o.effect(shaders::Program::Pbr);
    pbr.setFloat("fRoughness", 0.8f);
    pbr.setFloat("fMetallic", 0.2f);
    pbr.setFloat("fAmbientStrength", 1.0f);
    pbr.setFloat("fShadowLOD", shadowMapLevel);
    pbr.setTexture("texBRDFLUT", o.brdfLut.get());
    pbr.setFloat2("v2EnvRotation", entry.envRotation);
    // skyPass leaves the no-cull rasterizer applied, so the default one has to be put back before
    // the geometry of the next scene.
    o.defaultRasterizer->apply();
    shadowPass(entry, progress);
    issued("shadow");
    gBufferPass(entry, progress);
    issued("G-buffer");
    skyPass(entry, progress);
    issued("sky");
    o.device().bindBackBuffer();  // unbinds the G-buffer targets
    const RenderTarget* picture = postProcess(entry);
    o.device().bindBackBuffer();  // after the chain's drawn steps
    // Blending is on for the output draw alone. Left on, it would also affect the G-buffer of a
    // later entry and the fade colour, which set no blend state themselves.
    o.alphaBlend->apply();
    drawOutput(*picture, fade);
    o.opaqueBlend->apply();
    issued("output");
}

// Leaves the shadow map bound as the render target; gBufferPass replaces it. The viewport is the
// shadow map's own size, not the picture's.
void FrameComposition::shadowPass(const TimelineEntry& entry, float progress) {
    StartupBuild& o = objects_;
    GraphicsDevice& device = o.device();
    const platform::RenderTargetViewHandle view = o.shadowMap->renderTargetView();
    device.gpu()->setRenderTargets(1, &view, o.shadowDepth->depthStencilView());
    setViewport(device, shadowMapSize, shadowMapSize);
    const CullScope cull(CullBy::Light);  // what the shadow map cannot hold is not drawn
    o.scenes[entry.scene - 1]->root->render(progress, identityMatrix(), device, &o.effect(shaders::Program::Shadow),
                                            *o.shadowMap);
}

void FrameComposition::gBufferPass(const TimelineEntry& entry, float progress) {
    StartupBuild& o = objects_;
    GraphicsDevice& device = o.device();
    const platform::RenderTargetViewHandle views[4] = {o.colourTarget->renderTargetView(),
                                                       o.positionTarget->renderTargetView(),
                                                       o.normalTarget->renderTargetView(),
                                                       o.depthTarget->renderTargetView()};
    // Binding the new targets first takes the shadow map out of the target slot. Only then can its
    // mip levels be built from what the shadow pass drew and the map be read as texShadowMap.
    device.gpu()->setRenderTargets(4, views, o.sceneDepth->depthStencilView());
    o.shadowMap->generateMips();
    issued("shadow mips");
    o.effect(shaders::Program::Pbr).setTexture("texShadowMap", o.shadowMap.get());
    setViewport(device, o.internalSize().width, o.internalSize().height);
    const CullScope cull(CullBy::Camera);  // nor what lies outside the picture
    const Scene& scene = *o.scenes[entry.scene - 1];
    scene.root->render(progress, identityMatrix(), device, &o.effect(shaders::Program::Pbr), *o.colourTarget);
    // The camera recorded its matrices as it drew the geometry; the steps after this read them.
    if (scene.camera != nullptr) camera_ = scene.camera->state();
}

// Sets neither targets nor viewport: it relies on those gBufferPass left bound, and on the camera_
// recorded there. For a scene without a camera, camera_ still holds the state of an earlier one.
void FrameComposition::skyPass(const TimelineEntry& entry, float progress) {
    StartupBuild& o = objects_;
    Effect& sky = o.effect(shaders::Program::Sky);
    // The camera sits inside the sphere and sees the inner side of its faces, which back-face
    // culling could remove.
    o.noCullRasterizer->apply();
    const float cameraPosition[3] = {camera_.position.x, camera_.position.y, camera_.position.z};
    sky.setMatrix("matView", camera_.view.data());
    sky.setMatrix("matProjection", camera_.projection.data());
    sky.setFloat3("v3CameraPosition", cameraPosition);
    sky.setFloat2("v2EnvRotation", entry.envRotation);
    sky.setFloat("fSkyBlur", 3.0f);
    sky.setFloat("fSkyBrightness", entry.skyBrightness);
    // Drawn around the camera, depth-tested against the scene, into the bound G-buffer.
    o.skySphere->render(progress, translationMatrix(camera_.position), o.device(), &sky, *o.colourTarget);
}

// Resolves a chain row's target to a real one. Picture has no fixed target, so the caller passes
// the current one; None gives null. For a step that writes the picture, postProcess picks the
// output itself.
const RenderTarget* FrameComposition::postTarget(PostTarget target, const RenderTarget* picture) const {
    const StartupBuild& o = objects_;
    switch (target) {
    case PostTarget::Picture: return picture;
    case PostTarget::Position: return o.positionTarget.get();
    case PostTarget::Normal: return o.normalTarget.get();
    case PostTarget::Depth: return o.depthTarget.get();
    case PostTarget::Blur1: return o.blurTargets[0].get();
    case PostTarget::Blur2: return o.blurTargets[1].get();
    case PostTarget::Blur3: return o.blurTargets[2].get();
    case PostTarget::None: break;
    }
    return nullptr;
}

namespace {

// The per-frame constants of a step, on a compute pass or an effect alike.
template <typename Program>
void setPostConstants(Program& program, const PostStep& step, const TimelineEntry& entry, const StartupBuild& o,
                      const CameraState& camera, PostQuality quality) {
    switch (step.constants) {
    case PostConstants::Occlusion: {
        // The compute path of runPostStep sets no sampler, so it has to come from here; the drawn
        // path sets the same clamp sampler again.
        program.setSampler("smp", o.clampSampler.get());
        const Matrix viewProjection = camera.view * camera.projection;
        program.setMatrix("matViewProjection", viewProjection.data());
        program.setFloat("fSSAOSampleSize", 0.1f);
        program.setFloat("fSSAOStrength", 0.5f);
        program.setFloat("fSSAOBias", -0.04f);
        program.setFloat("fReducedSamples", quality.fewerOcclusionSamples ? 1.0f : 0.0f);
        break;
    }
    case PostConstants::Focus:
        program.setFloat("fDOFBlurWidth", entry.dofBlurWidth);
        program.setFloat("fDOFFocalDistance", entry.dofFocalDistance);
        break;
    case PostConstants::BlurWidth: program.setFloat("fBlurWidth", step.blurWidth); break;
    case PostConstants::Glow: program.setFloat4("v4Tint", glowTint); break;
    case PostConstants::None: break;
    }
}

}  // namespace

// Unused places in a row's four inputs are zero-initialised, so the first null name ends the list:
// the tint step gives 2, while SSAO fills all four places and gives 4. runPostStep uses the count
// to unbind exactly what was bound.
template <typename Program>
std::uint32_t FrameComposition::bindPostInputs(Program& program, const PostStep& step, const RenderTarget* picture) {
    std::uint32_t count = 0;
    for (const PostInput& input : step.inputs) {
        if (input.name == nullptr) break;
        program.setTexture(input.name, postTarget(input.target, picture));
        ++count;
    }
    return count;
}

// The one place that knows how a program of the chain runs: by its row's stage.
void FrameComposition::runPostStep(const PostStep& step, const TimelineEntry& entry, const RenderTarget* picture,
                                   const RenderTarget* output) {
    switch (shaders::row(step.program).stage) {
    case shaders::Stage::Compute: {
        ComputePass& pass = objects_.pass(step.program);
        setPostConstants(pass, step, entry, objects_, camera_, postQuality_);
        std::uint32_t inputCount = bindPostInputs(pass, step, picture);
        pass.setOutput("gOutputBuffer", output);
        pass.dispatch();
        // A later step reads this output, and Direct3D does not let a shader read a resource that
        // is still bound for writing.
        pass.setOutput("gOutputBuffer", nullptr);
        while (inputCount > 0) pass.setTexture(step.inputs[--inputCount].name, nullptr);
        break;
    }
    case shaders::Stage::VertexPixel: {
        // The target first: Direct3D drops an input that is still bound as the target.
        GraphicsDevice& device = objects_.device();
        const platform::RenderTargetViewHandle view = output->renderTargetView();
        device.gpu()->setRenderTargets(1, &view, {});
        setViewport(device, output->width(), output->height());
        Effect& effect = objects_.effect(step.program);
        setPostConstants(effect, step, entry, objects_, camera_, postQuality_);
        const float targetSize[2] = {static_cast<float>(output->width()), static_cast<float>(output->height())};
        effect.setFloat2("v2TargetSize", targetSize);
        effect.setSampler("smp", objects_.clampSampler.get());
        std::uint32_t inputCount = bindPostInputs(effect, step, picture);
        effect.apply();
        objects_.outputQuad->bind();
        objects_.outputQuad->draw();
        while (inputCount > 0) effect.setTexture(step.inputs[--inputCount].name, nullptr);
        break;
    }
    }
}

// The picture starts in the colour target. SSAO writes it to A, FXAA to B, depth of field to A;
// the three blur steps read A and then each other's targets without moving it; the tint step reads
// A and Blur3 and writes B, which is returned. With an odd number of picture steps the result
// would be in A, so callers must use the returned pointer.
const RenderTarget* FrameComposition::postProcess(const TimelineEntry& entry) {
    StartupBuild& o = objects_;
    const RenderTarget* picture = o.colourTarget.get();
    for (const PostStep& step : postChain) {
        const RenderTarget* output = step.output == PostTarget::Picture
                                         ? (picture == o.postTargetA.get() ? o.postTargetB.get() : o.postTargetA.get())
                                         : postTarget(step.output, picture);
        runPostStep(step, entry, picture, output);
        // Moved on only after the step has run, because the step reads the old picture while it
        // writes the new one.
        if (step.output == PostTarget::Picture) picture = output;
        issued(step.label);
    }
    return picture;
}

// Draws into whatever target and blend state are current; renderScene binds the back buffer and
// turns on alpha blending first.
void FrameComposition::drawOutput(const RenderTarget& picture, float fade) {
    StartupBuild& o = objects_;
    Effect& output = o.effect(shaders::Program::Output);
    output.setTexture("texInput", &picture);
    output.setFloat("fBlend", fade);
    output.setFloat3("v3ClearColor", fadeColour);
    output.setFloat2("v2Sizes", sizes_);
    output.apply();
    o.outputQuad->bind();
    o.outputQuad->draw();
}

// Cards count from 1, so card 1 is titleCardTextures[0]. A number out of range or a missing
// texture skips the draw, but opaque blending is still restored and the pass still reported.
void FrameComposition::drawOverlay(int card, float fade) {
    StartupBuild& o = objects_;
    o.device().bindBackBuffer();
    o.alphaBlend->apply();
    const Texture* texture = card >= 1 && card <= titleCardCount ? o.titleCardTextures[card - 1] : nullptr;
    if (texture != nullptr) {
        Effect& overlay = o.effect(shaders::Program::Overlay);
        overlay.setTexture("texInput", texture);
        overlay.setFloat("fBlend", fade);
        overlay.setFloat2("v2Sizes", sizes_);
        overlay.apply();
        o.overlayQuad->bind();
        o.overlayQuad->draw();
    }
    o.opaqueBlend->apply();
    issued("overlay");
}

// Uses the output program and quad of drawOutput with fBlend at 0, so the area shows fadeColour
// and not the picture.
void FrameComposition::drawFadeColour() {
    StartupBuild& o = objects_;
    o.device().bindBackBuffer();
    Effect& output = o.effect(shaders::Program::Output);
    output.setTexture("texInput", o.colourTarget.get());
    output.setFloat("fBlend", 0.0f);
    output.setFloat3("v3ClearColor", fadeColour);
    output.setFloat2("v2Sizes", sizes_);
    output.apply();
    o.outputQuad->bind();
    o.outputQuad->draw();
    issued("fade colour");
}

}  // namespace vexa
