#pragma once
// What a text object asks of a font, in the terms of a Windows LOGFONT: the fields the
// presentation sets, nothing else. A positive height is the cell height in pixels (ascent
// plus descent), a negative one the em height, 0 the rasteriser's default size.
#include <cstddef>
#include <cstdint>

namespace vexa::platform {

constexpr std::size_t kFaceNameCapacity = 32;  // 31 characters and the terminating zero
constexpr std::size_t kTextCapacity = 256;     // 255 UTF-16 characters and the terminating zero

constexpr std::int32_t kWeightNormal = 400;
constexpr std::int32_t kWeightBold = 700;
constexpr std::int32_t kWeightBlack = 900;
constexpr std::uint8_t kQualityClearType = 5;

struct FontDescription {
    std::int32_t height = 50;
    std::int32_t weight = kWeightNormal;
    std::uint8_t italic = 0;
    std::uint8_t quality = 0;
    char faceName[kFaceNameCapacity] = {};
};

// Copies at most kFaceNameCapacity - 1 characters and terminates; a null name clears it.
void setFaceName(FontDescription& font, const char* name);

// Copies at most kTextCapacity - 1 UTF-16 units and terminates; null clears the text.
void copyText(char16_t (&target)[kTextCapacity], const char16_t* text);
// The same for 8-bit text, each byte widened to one UTF-16 unit (Latin-1).
void copyText(char16_t (&target)[kTextCapacity], const char* text);

}  // namespace vexa::platform
