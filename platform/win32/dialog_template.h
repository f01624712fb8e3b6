#pragma once
// An extended dialog template (DLGTEMPLATEEX followed by DLGITEMTEMPLATEEX items) built
// byte by byte in memory, since the Windows headers do not declare the extended layout:
//   header: version 1, signature 0xFFFF, help id, extended style, style, item count,
//           x, y, cx, cy, menu (none), class (default), title, and with DS_SETFONT the
//           point size, weight, italic, character set and typeface;
//   each item, aligned to 4 bytes: help id, extended style, style, x, y, cx, cy, id (32
//           bits), class (0xFFFF + atom), title, extra count.
// Strings are UTF-16 and zero-terminated.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexa::platform {

struct DialogFont {
    std::uint16_t pointSize = 8;
    std::uint16_t weight = 400;
    std::uint8_t italic = 0;
    std::uint8_t charset = 1;  // DEFAULT_CHARSET
    const char* typeface = "";
};

class DialogTemplate {
public:
    // The header; `font` is written when `style` has DS_SETFONT. The item count is
    // patched as items are added.
    DialogTemplate(std::uint32_t style, std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy,
                   const char* title, const DialogFont& font);

    // `classAtom`: 0x0080 button, 0x0081 edit, 0x0082 static, 0x0085 combo box.
    void addItem(std::uint16_t classAtom, std::int32_t id, const char* text, std::uint32_t style, std::int16_t x,
                 std::int16_t y, std::int16_t cx, std::int16_t cy);

    // The template's bytes; the storage is aligned for DialogBoxIndirectParam.
    const void* data() const { return words_.data(); }
    std::size_t size() const { return bytes_; }
    std::uint16_t itemCount() const;

private:
    void put16(std::uint32_t value);
    void put32(std::uint32_t value);
    void putString(const char* text);
    void alignTo4();

    std::vector<std::uint32_t> words_;  // 4-byte storage, so the start is DWORD-aligned
    std::size_t bytes_ = 0;
};

}  // namespace vexa::platform
