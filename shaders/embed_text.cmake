# Writes a C++ file holding INPUT's characters, without a terminating zero, followed by their
# count as a little-endian 32-bit value, and the accessor NAME() returning that text with the
# length read back from the stored bytes.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
math(EXPR b0 "${size} & 255")
math(EXPR b1 "(${size} >> 8) & 255")
math(EXPR b2 "(${size} >> 16) & 255")
math(EXPR b3 "(${size} >> 24) & 255")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\n#include <cstdint>\n#include \"shaders/shader_texts.h\"\n"
  "namespace vexa::shaders {\nnamespace {\n"
  "const unsigned char stored[] = {${bytes} ${b0}, ${b1}, ${b2}, ${b3}};\n"
  "}\n"
  "std::string_view ${NAME}() {\n"
  "    constexpr std::uint32_t at = sizeof(stored) - 4;\n"
  "    const unsigned char* tail = stored + at;\n"
  "    std::uint32_t length = tail[0] | tail[1] << 8 | tail[2] << 16 | static_cast<std::uint32_t>(tail[3]) << 24;\n"
  "    return std::string_view(reinterpret_cast<const char*>(stored), length <= at ? length : at);\n"
  "}\n}\n")
