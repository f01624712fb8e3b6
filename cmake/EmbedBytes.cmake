# vexa_embedded_bytes(INPUT BYTES_VAR SIZE_VAR): INPUT's bytes as a C initialiser list
# ("0x4b,0x53,...") followed by their count as four little-endian bytes, and the count itself.
# Used by the scripts that embed the song blob and the program texts.
function(vexa_embedded_bytes input bytes_var size_var)
  file(READ ${input} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  math(EXPR b0 "${size} & 255")
  math(EXPR b1 "(${size} >> 8) & 255")
  math(EXPR b2 "(${size} >> 16) & 255")
  math(EXPR b3 "(${size} >> 24) & 255")
  set(${bytes_var} "${bytes} ${b0}, ${b1}, ${b2}, ${b3}" PARENT_SCOPE)
  set(${size_var} ${size} PARENT_SCOPE)
endfunction()
