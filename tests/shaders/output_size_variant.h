#pragma once
// A compute program as the Windows check under Wine compiles it: Wine's HLSL compiler lacks
// RWTexture2D::GetDimensions, so the variant reads its output size from the constant
// uOutputSize instead (ComputePass::setOutput sets it in any program that declares it). Made
// from the shipped text when it is compiled; a text that does not ask its output for its
// size comes back unchanged.
#include <string>
#include <string_view>

namespace vexa::test {

inline std::string withOutputSizeConstant(std::string_view text) {
    std::string variant(text);
    const std::string_view call = "gOutputBuffer.GetDimensions(width, height);";
    const std::size_t at = variant.find(call);
    if (at == std::string::npos) return variant;
    variant.replace(at, call.size(), "width = uOutputSize.x;\n    height = uOutputSize.y;");
    const std::string_view globals = "cbuffer globals\n{\n";
    const std::size_t block = variant.find(globals);
    if (block != std::string::npos)
        variant.insert(block + globals.size(), "    uint2 uOutputSize;\n");
    else
        variant.insert(0, "cbuffer globals\n{\n    uint2 uOutputSize;\n};\n");
    return variant;
}

}  // namespace vexa::test
