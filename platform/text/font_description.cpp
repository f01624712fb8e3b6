/*
 * Fills fixed arrays in two loops sharing one index: the first stops at the terminator or one
 * short of the capacity, the second zeroes the rest, so nothing of a longer earlier string
 * remains.
 */
#include "platform/text/font_description.h"

namespace vexa::platform {

void setFaceName(FontDescription& font, const char* name) {
    std::size_t n = 0;
    if (name)
        for (; n + 1 < kFaceNameCapacity && name[n] != 0; ++n) font.faceName[n] = name[n];
    for (; n < kFaceNameCapacity; ++n) font.faceName[n] = 0;
}

void copyText(char16_t (&target)[kTextCapacity], const char16_t* text) {
    std::size_t n = 0;
    if (text)
        for (; n + 1 < kTextCapacity && text[n] != 0; ++n) target[n] = text[n];
    for (; n < kTextCapacity; ++n) target[n] = 0;
}

void copyText(char16_t (&target)[kTextCapacity], const char* text) {
    std::size_t n = 0;
    // Through unsigned char, byte 0xE9 becomes 0x00E9; a signed char would give 0xFFE9.
    if (text)
        for (; n + 1 < kTextCapacity && text[n] != 0; ++n) target[n] = static_cast<unsigned char>(text[n]);
    for (; n < kTextCapacity; ++n) target[n] = 0;
}

}  // namespace vexa::platform
