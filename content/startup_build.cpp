/*
 * Creates the GPU objects the presentation draws with, in a fixed order, and releases them.
 * Targets come first, then the compute programs and effects, then the quads, scenes and sky, which
 * are created against an effect's vertex program, and the samplers and states last. A startup
 * program whose supplied text fails falls back to its embedded one. Later the size-dependent
 * targets can be remade at any size up to the one given to build, and a program can be swapped for
 * a new text once that has compiled.
 */
#include "content/startup_build.h"

#include <algorithm>

#include "gpu/graphics_device.h"

#if VEXA_HAVE_SCENE_TEXT
#include "scene/text/image.h"
#endif

namespace vexa {

// Finds the largest 16:9 size that fits the given one. A wider area keeps its height: 2560x1080
// gives 1920x1080. Otherwise the width is kept: 1920x1200 gives 1920x1080. A zero or negative side
// returns a default RenderSize.
RenderSize renderSizeFor(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return {};
    // Single precision throughout; volatile keeps every step a float operation.
    const float ratio = 16.0f / 9.0f;  // 1.7777778
    const volatile float w = static_cast<float>(width);
    const volatile float h = static_cast<float>(height);
    const volatile float aspect = w / h;
    RenderSize size;
    if (aspect > ratio) {
        size.height = static_cast<std::uint32_t>(height);
        const volatile float scaled = h * ratio;
        size.width = static_cast<std::uint32_t>(scaled);
    } else {
        size.width = static_cast<std::uint32_t>(width);
        // The cast below truncates, so the rounding to float matters. 1920 / ratio rounds to
        // exactly 1080, while in double precision the same quotient is 1079.99999 and would be cut
        // to 1079.
        const volatile float scaled = w / ratio;
        size.height = static_cast<std::uint32_t>(scaled);
    }
    return size;
}

// Each level halves both sides and drops the remainder: 1920x1080 is 240x135 at level 3 and 120x67
// at level 4.
RenderSize blurTargetSize(RenderSize renderSize, std::uint32_t level) {
    return {renderSize.width >> level, renderSize.height >> level};
}

namespace {

// The timeline order of the scenes is not the order they are built in.
constexpr int sceneBuildOrder[sceneCount] = {2, 7, 4, 3, 1, 6, 5};

}  // namespace

// Every program starts with its embedded text. compileStartupProgram later compares text pointers
// to tell whether another one was put in its place.
StartupBuild::StartupBuild(GraphicsDevice& device) : device_(device) {
    for (const shaders::ProgramRow& row : shaders::programs()) programTexts[shaders::index(row.id)] = row.text();
}

StartupBuild::~StartupBuild() = default;

void StartupBuild::build(RenderSize renderSize) {
    // Kept as the upper bound for resizeTargets.
    renderSize_ = renderSize;
    createTargets();
    createPasses();
    createEffects();
    createQuads();
    buildScenes();
    buildTitleCards();
    buildSkySphere();
    // No mesh is made after this point: the Windows presentation releases the Direct3D 9
    // device of its text meshes once build returns (WindowsPresentation::build).
    createStates();
}

void StartupBuild::createTargets() {
    createSizedTargets(renderSize_);
    // The shadow targets have a fixed size, so they are made here once and resizeTargets leaves
    // them alone.
    shadowMap = std::make_unique<RenderTarget>(device_);
    shadowMap->create(shadowMapSize, shadowMapSize, FormatRg32Float, TextureMipChain | TextureChainToLevel1, nullptr);
    shadowDepth = std::make_unique<DepthBuffer>(device_);
    shadowDepth->create(shadowMapSize, shadowMapSize, FormatR24G8Typeless, DepthShaderReadable, nullptr);
}

// Each side is clamped to the size given to build, and a request for the current size returns
// without work. Built at 1920x1080 and still at that size, a request for 2560x1440 does nothing.
// Otherwise the sized targets become new objects, so pointers to the old ones must not be kept
// across this call.
void StartupBuild::resizeTargets(RenderSize size) {
    if (size.width > renderSize_.width) size.width = renderSize_.width;
    if (size.height > renderSize_.height) size.height = renderSize_.height;
    if (size.width == internalSize_.width && size.height == internalSize_.height) return;
    createSizedTargets(size);
}

// Every target whose size follows the render size is made here, so that a change of the
// internal size reaches all of them.
void StartupBuild::createSizedTargets(RenderSize size) {
    internalSize_ = size;
    const std::uint32_t w = size.width, h = size.height;
    // The old ones go first, so the two sizes never hold memory together.
    for (auto& blur : blurTargets) blur.reset();
    for (auto* target : {&postTargetA, &postTargetB, &depthTarget, &positionTarget, &normalTarget, &colourTarget})
        target->reset();
    sceneDepth.reset();
    sceneDepth = std::make_unique<DepthBuffer>(device_);
    sceneDepth->create(w, h, FormatR24G8Typeless, DepthShaderReadable, nullptr);
    auto fullSize = [&](std::unique_ptr<RenderTarget>& target) {
        target = std::make_unique<RenderTarget>(device_);
        target->create(w, h, FormatRgba32Float, TextureUnorderedAccess, nullptr);
    };
    fullSize(colourTarget);
    fullSize(normalTarget);
    fullSize(positionTarget);
    depthTarget = std::make_unique<RenderTarget>(device_);
    depthTarget->create(w, h, FormatR32Float, 0, nullptr);
    fullSize(postTargetB);
    fullSize(postTargetA);
    for (std::uint32_t i = 0; i < blurTargetCount; ++i) {
        // Level i + 1, because the first blur target is already half the size: 960x540 for
        // 1920x1080.
        const RenderSize blurSize = blurTargetSize(size, i + 1);
        blurTargets[i] = std::make_unique<RenderTarget>(device_);
        blurTargets[i]->create(blurSize.width, blurSize.height, FormatRgba32Float, TextureUnorderedAccess, nullptr);
    }
}

// An effect counts as compiled only when both its vertex and its pixel program are. An object
// holding neither a pass nor an effect gives false.
bool StartupBuild::ProgramObject::isCompiled() const {
    if (pass) return pass->isCompiled();
    return effect && effect->vertexProgram().isCompiled() && effect->pixelProgram().isCompiled();
}

void StartupBuild::ProgramObject::reset() {
    pass.reset();
    effect.reset();
}

namespace {

// Compiles `text` as the program its row says (a compute pass or an effect), making the object
// when it has none yet.
bool compileInto(GraphicsDevice& device, shaders::Program program, std::string_view text,
                 StartupBuild::ProgramObject& object) {
    const auto length = static_cast<std::uint32_t>(text.size());
    switch (shaders::row(program).stage) {
    case shaders::Stage::Compute:
        // An existing object is reused, so compiling again does not change the address that others
        // may hold.
        if (!object.pass) object.pass = std::make_unique<ComputePass>(device);
        return object.pass->compile(text.data(), length, "main");
    case shaders::Stage::VertexPixel:
        if (!object.effect) object.effect = std::make_unique<Effect>(device);
        return object.effect->compile(text.data(), length, EffectVertexStage | EffectPixelStage);
    }
    return false;
}

}  // namespace

bool StartupBuild::compileProgram(shaders::Program program, std::string_view text) {
    return compileInto(device_, program, text, programs[shaders::index(program)]);
}

namespace {

std::string logOf(const StartupBuild::ProgramObject& object) {
    if (object.pass) return object.pass->compileLog();
    return object.effect ? object.effect->compileLog() : std::string();
}

// The names a compiled program declares: its constants and its bindings.
void declaredNames(const StartupBuild::ProgramObject& object, std::vector<std::string>& names) {
    // A program without reflection adds no names. Variables are taken from the first constant
    // buffer, and the stages of an effect can repeat a name, so the list may hold duplicates.
    auto add = [&](const ShaderProgram& program) {
        const platform::ShaderReflection* reflection = program.reflection();
        if (reflection == nullptr) return;
        if (!reflection->constantBuffers.empty())
            for (const auto& variable : reflection->constantBuffers[0].variables) names.push_back(variable.name);
        for (const auto& binding : reflection->bindings) names.push_back(binding.name);
    };
    if (object.pass) add(*object.pass);
    if (object.effect) {
        add(object.effect->pixelProgram());
        add(object.effect->vertexProgram());
        add(object.effect->geometryProgram());
    }
}

}  // namespace

// Compiles the chosen text and, if that fails, the embedded one. Equal data pointers mean the
// embedded text is what just failed, so there is nothing else to try and no failure is recorded.
void StartupBuild::compileStartupProgram(shaders::Program program) {
    const std::string_view text = programTexts[shaders::index(program)];
    if (compileProgram(program, text) || text.data() == shaders::text(program).data()) return;
    // The log is taken before the fallback is compiled into the same object.
    programFailures.push_back({program, logOf(programs[shaders::index(program)])});
    compileProgram(program, shaders::text(program));
}

// Works only on the device and the trial it is given and touches no member. The trial is emptied
// first, and the log is filled on success as well as on failure.
bool StartupBuild::compileTrial(GraphicsDevice& device, shaders::Program program, std::string_view text,
                                ProgramObject& trial, std::string& log) {
    trial.reset();
    const bool compiled = compileInto(device, program, text, trial);
    log = logOf(trial);
    return compiled;
}

// Compiles into a separate trial, so a text that fails leaves the running program and `dropped` as
// they were. On success `dropped` lists the names the old program declared and the new one does
// not.
bool StartupBuild::replaceProgram(shaders::Program program, std::string_view text, std::string& log,
                                  std::vector<std::string>& dropped) {
    ProgramObject trial;
    if (!compileTrial(device_, program, text, trial, log)) return false;
    ProgramObject& object = programs[shaders::index(program)];
    std::vector<std::string> before, after;
    // Must be read before the swap, after which `object` holds the new program.
    declaredNames(object, before);
    declaredNames(trial, after);
    // The trial's compile takes the program's place; the old one goes with the trial.
    if (object.pass && trial.pass)
        object.pass->swapCompiled(*trial.pass);
    else if (object.effect && trial.effect)
        object.effect->swapCompiled(*trial.effect);
    else
        return false;
    dropped.clear();
    // The second search keeps a name from being listed twice: with a, b, b before and a after,
    // `dropped` is just b.
    for (const std::string& name : before)
        if (std::find(after.begin(), after.end(), name) == after.end() &&
            std::find(dropped.begin(), dropped.end(), name) == dropped.end())
            dropped.push_back(name);
    // The table holds the output of the old program until it is computed again.
    if (program == shaders::Program::BrdfLut) computeBrdfLut();
    return true;
}

// The compute rows, in table order; the lookup table is computed as soon as its program is.
void StartupBuild::createPasses() {
    for (const shaders::ProgramRow& row : shaders::programs()) {
        if (row.stage != shaders::Stage::Compute) continue;
        compileStartupProgram(row.id);
        if (row.id == shaders::Program::BrdfLut) computeBrdfLut();
    }
}

// The lookup table is computed here: at start, and again when its program is replaced.
void StartupBuild::computeBrdfLut() {
    brdfLut = std::make_unique<RenderTarget>(device_);
    brdfLut->create(brdfLutSize, brdfLutSize, FormatRg32Float, TextureUnorderedAccess, nullptr);
    ComputePass& brdf = pass(shaders::Program::BrdfLut);
    brdf.setOutput("gOutputBuffer", brdfLut.get());
    brdf.dispatch();
    // Unbinds the table, so the pass keeps no pointer to a target that the next call replaces.
    brdf.setOutput("gOutputBuffer", nullptr);
}

void StartupBuild::createEffects() {
    for (const shaders::ProgramRow& row : shaders::programs())
        if (row.stage == shaders::Stage::VertexPixel) compileStartupProgram(row.id);
}

// Each quad is created against the vertex program of its own effect, so createEffects must have
// run.
void StartupBuild::createQuads() {
    outputQuad = std::make_unique<FullScreenQuad>(device_, &effect(shaders::Program::Output).vertexProgram());
    outputQuad->create();
    overlayQuad = std::make_unique<FullScreenQuad>(device_, &effect(shaders::Program::Overlay).vertexProgram());
    overlayQuad->create();
}

// The build order affects only when a scene is made. Each is stored at its number minus one, so
// scenes[0] is scene 1 although it is built fifth.
void StartupBuild::buildScenes() {
    for (int number : sceneBuildOrder) {
        std::unique_ptr<Scene>& scene = scenes[number - 1];
        scene = buildScene(number);
        // All scene meshes are created against the vertex program of the Pbr effect, whichever
        // scene they belong to.
        if (scene && scene->root) scene->root->create(device_, &effect(shaders::Program::Pbr).vertexProgram());
    }
}

// Cards are numbered from 1 and stored from 0. A card that comes back null gets no texture, and
// without scene text support no textures are made at all.
void StartupBuild::buildTitleCards() {
    for (int i = 0; i < titleCardCount; ++i) {
        titleCards[i] = buildTitleCard(i + 1);
#if VEXA_HAVE_SCENE_TEXT
        if (titleCards[i]) titleCardTextures[i] = titleCards[i]->toTexture(device_);
#endif
    }
}

// The sky belongs to no scene, so it is owned here and must be built and created by hand, with its
// settings made before buildShape.
void StartupBuild::buildSkySphere() {
    skySphere = std::make_unique<ShapeNode>();
    skySphere->setShapeType(ShapeSphere);
    skySphere->setRadius(100.0f);
    skySphere->setSphereSegments(64);  // 64 slices and 64 stacks
    skySphere->buildShape();
    skySphere->create(device_, &effect(shaders::Program::Pbr).vertexProgram());
}

void StartupBuild::createStates() {
    wrapSampler = std::make_unique<Sampler>(device_);
    wrapSampler->create(Sampler::linearWrap());
    clampSampler = std::make_unique<Sampler>(device_);
    clampSampler->create(Sampler::linearClamp());
    defaultRasterizer = std::make_unique<RasterizerState>(device_);
    defaultRasterizer->create(platform::RasterizerDesc{});
    opaqueBlend = std::make_unique<BlendState>(device_);
    opaqueBlend->create(platform::BlendDesc{});
    alphaBlend = std::make_unique<BlendState>(device_);
    alphaBlend->create(BlendState::alphaBlending());
    // Puts the default state in force at once; the state without culling is only created and has
    // to be applied by whoever needs it.
    defaultRasterizer->apply();
    platform::RasterizerDesc noCull;
    noCull.cullMode = platform::CullMode::None;
    noCullRasterizer = std::make_unique<RasterizerState>(device_);
    noCullRasterizer->create(noCull);
}

// Releases the blend and rasterizer states, which releaseAll does not touch.
void StartupBuild::releasePipelineStates() {
    opaqueBlend.reset();
    alphaBlend.reset();
    defaultRasterizer.reset();
    noCullRasterizer.reset();
}

// Goes roughly backwards through the build, so the sky and the quads are gone before the programs
// they were created with. Resetting an empty pointer does nothing, so a second call has no effect.
void StartupBuild::releaseAll() {
    clampSampler.reset();
    wrapSampler.reset();
    skySphere.reset();
    overlayQuad.reset();
    outputQuad.reset();
    // The programs in reverse table order; the lookup table goes just before its program.
    for (std::size_t i = shaders::programCount; i-- > 0;) {
        // Here `programs` is indexed by table position and elsewhere by shaders::index, so the two
        // must agree.
        if (shaders::programTable[i].id == shaders::Program::BrdfLut) brdfLut.reset();
        programs[i].reset();
    }
    // The test decrements before the body runs, so the unsigned index goes from the last target
    // down to 0 without wrapping inside the loop.
    for (std::uint32_t i = blurTargetCount; i-- > 0;) blurTargets[i].reset();
    shadowDepth.reset();
    for (auto* target :
         {&shadowMap, &postTargetA, &postTargetB, &depthTarget, &positionTarget, &normalTarget, &colourTarget})
        target->reset();
    sceneDepth.reset();
}

}  // namespace vexa
