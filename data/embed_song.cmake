# Writes a C++ file holding INPUT's bytes followed by their count as a little-endian 32-bit value.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/EmbedBytes.cmake)
vexa_embedded_bytes(${INPUT} bytes size)
file(WRITE ${OUTPUT} "// Generated from vexa.bin; do not edit.\n#include <cstddef>\n#include <cstdint>\n"
  "namespace vexa::data {\nextern const std::uint8_t compiledSongBytes[];\nextern const std::size_t compiledSongSize;\n"
  "alignas(4) const std::uint8_t compiledSongBytes[] = {${bytes}};\n"
  "const std::size_t compiledSongSize = ${size};\n}\n")
