# Writes a C++ file holding INPUT's bytes followed by their count as a little-endian 32-bit value.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
math(EXPR b0 "${size} & 255")
math(EXPR b1 "(${size} >> 8) & 255")
math(EXPR b2 "(${size} >> 16) & 255")
math(EXPR b3 "(${size} >> 24) & 255")
file(WRITE ${OUTPUT} "// Generated from vexa.bin; do not edit.\n#include <cstddef>\n#include <cstdint>\n"
  "namespace vexa::data {\nextern const std::uint8_t compiledSongBytes[];\nextern const std::size_t compiledSongSize;\n"
  "alignas(4) const std::uint8_t compiledSongBytes[] = {${bytes} ${b0}, ${b1}, ${b2}, ${b3}};\n"
  "const std::size_t compiledSongSize = ${size};\n}\n")
