# Writes a C++ file holding INPUT's characters, without a terminating zero, followed by their
# count as a little-endian 32-bit value, and the accessor embedded::NAME() of
# shaders/programs.h returning that text with the length read back from the stored bytes.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/EmbedBytes.cmake)
vexa_embedded_bytes(${INPUT} bytes size)
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\n#include <cstdint>\n#include \"shaders/programs.h\"\n"
  "namespace vexa::shaders::embedded {\nnamespace {\n"
  "const unsigned char stored[] = {${bytes}};\n"
  "}\n"
  "std::string_view ${NAME}() {\n"
  "    constexpr std::uint32_t at = sizeof(stored) - 4;\n"
  "    const unsigned char* tail = stored + at;\n"
  "    std::uint32_t length = tail[0] | tail[1] << 8 | tail[2] << 16 | static_cast<std::uint32_t>(tail[3]) << 24;\n"
  "    return std::string_view(reinterpret_cast<const char*>(stored), length <= at ? length : at);\n"
  "}\n}\n")
