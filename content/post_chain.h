#pragma once
// The post-processing chain as data: the programs in the order the frame runs them (a
// program's row in shaders/programs.def says how it runs), each with the targets it reads
// by name and the one it writes. The picture starts in the
// G-buffer's colour target and moves between the two post targets: a step that writes the
// picture writes the post target the picture is not in (ping-pong), and that target then
// holds the picture. The blur steps write side targets and leave the picture where it is.
// After each step the step's output and then its inputs, in reverse order, are unbound.
#include <cstdint>

#include "shaders/programs.h"

namespace vexa {

// What a step reads or writes.
enum class PostTarget : std::uint8_t {
    None,
    Picture,   // as input: the target holding the picture; as output: the other post target
    Position,  // the G-buffer's world position with the camera distance in w
    Normal,
    Depth,  // the camera distance alone (one channel)
    Blur1,  // half, quarter and eighth size
    Blur2,
    Blur3,
};

// The per-frame constants a step sets before it dispatches.
enum class PostConstants : std::uint8_t { None, Occlusion, Focus, BlurWidth, Glow };

struct PostInput {
    const char* name;
    PostTarget target;
};

struct PostStep {
    const char* label;  // the pass's name for the per-pass benchmark
    shaders::Program program;
    PostConstants constants;
    float blurWidth;  // BlurWidth steps: the disc's radius in texture coordinates
    PostInput inputs[4];
    PostTarget output;
};

constexpr PostStep postChain[] = {
    {"SSAO",
     shaders::Program::Ssao,
     PostConstants::Occlusion,
     0.0f,
     {{"texPositionDepth", PostTarget::Position},
      {"texDepth", PostTarget::Depth},
      {"texNormal", PostTarget::Normal},
      {"texInput", PostTarget::Picture}},
     PostTarget::Picture},
    // FXAA writes each texel's camera distance into the picture's alpha, where depth of
    // field reads it together with the colour; the output draw ignores alpha.
    {"FXAA",
     shaders::Program::Fxaa,
     PostConstants::None,
     0.0f,
     {{"gInputBuffer", PostTarget::Picture}, {"texDepth", PostTarget::Depth}},
     PostTarget::Picture},
    {"depth of field",
     shaders::Program::Dof,
     PostConstants::Focus,
     0.0f,
     {{"texInput", PostTarget::Picture}},
     PostTarget::Picture},
    // Three blur steps, each into a target of half the size of the one before.
    {"blur",
     shaders::Program::Blur,
     PostConstants::BlurWidth,
     0.01f,
     {{"gInputBuffer", PostTarget::Picture}},
     PostTarget::Blur1},
    {"blur",
     shaders::Program::Blur,
     PostConstants::BlurWidth,
     0.02f,
     {{"gInputBuffer", PostTarget::Blur1}},
     PostTarget::Blur2},
    {"blur",
     shaders::Program::Blur,
     PostConstants::BlurWidth,
     0.03f,
     {{"gInputBuffer", PostTarget::Blur2}},
     PostTarget::Blur3},
    // The picture plus a red-tinted wide glow from the eighth-size end of the blur chain.
    {"tint",
     shaders::Program::Tint,
     PostConstants::Glow,
     0.0f,
     {{"gInput1", PostTarget::Picture}, {"gInput2", PostTarget::Blur3}},
     PostTarget::Picture},
};

}  // namespace vexa
