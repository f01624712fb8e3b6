#pragma once
// The GPU programs of the presentation, carried as HLSL text. Each text is stored as its
// characters without a terminating zero, immediately followed by its byte length as a
// little-endian 32-bit value; every accessor returns the text with that stored length, so
// `text.data()` and `text.size()` go straight to `compile`.
#include <string_view>

namespace vexa::shaders {

// Surface programs: "vs_main" + "ps_main".
std::string_view pbrProgramText();      // material program, writes the three G-buffer targets
std::string_view skyProgramText();      // procedural environment into the G-buffer
std::string_view shadowProgramText();   // light distance moments (d, d^2) for the shadow map

// Post-processing compute programs: "main".
std::string_view brdfLutProgramText();  // split-sum environment BRDF table (scale, bias)
std::string_view ssaoProgramText();     // ambient occlusion
std::string_view fxaaProgramText();     // anti-aliasing
std::string_view dofProgramText();      // depth of field
std::string_view blurProgramText();     // 32-tap Poisson blur
std::string_view tintProgramText();     // first input + second input x tint

// Presentation programs on the full-screen quad: "vs_main" + "ps_main".
std::string_view outputProgramText();   // tone mapping, gamma and fade
std::string_view overlayProgramText();  // a texture over the picture with an opacity

}  // namespace vexa::shaders
