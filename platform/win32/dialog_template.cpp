#include "platform/win32/dialog_template.h"

#include <cstring>

namespace vexa::platform {

namespace {
constexpr std::uint32_t kSetFont = 0x40;      // DS_SETFONT
constexpr std::size_t kItemCountOffset = 16;  // after version, signature, help id, ex style, style
}  // namespace

DialogTemplate::DialogTemplate(std::uint32_t style, std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy,
                               const char* title, const DialogFont& font) {
    words_.reserve(256);
    put16(1);       // version
    put16(0xFFFF);  // signature: the extended format
    put32(0);       // help id
    put32(0);       // extended style
    put32(style);
    put16(0);  // item count, patched by addItem
    put16(static_cast<std::uint16_t>(x));
    put16(static_cast<std::uint16_t>(y));
    put16(static_cast<std::uint16_t>(cx));
    put16(static_cast<std::uint16_t>(cy));
    put16(0);  // no menu
    put16(0);  // the default dialog class
    putString(title);
    if (style & kSetFont) {
        put16(font.pointSize);
        put16(font.weight);
        put16(static_cast<std::uint16_t>(font.italic | (font.charset << 8)));  // two bytes
        putString(font.typeface);
    }
}

void DialogTemplate::addItem(std::uint16_t classAtom, std::int32_t id, const char* text, std::uint32_t style,
                             std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy) {
    alignTo4();
    put32(0);  // help id
    put32(0);  // extended style
    put32(style);
    put16(static_cast<std::uint16_t>(x));
    put16(static_cast<std::uint16_t>(y));
    put16(static_cast<std::uint16_t>(cx));
    put16(static_cast<std::uint16_t>(cy));
    put32(static_cast<std::uint32_t>(id));
    put16(0xFFFF);  // the class as a predefined atom
    put16(classAtom);
    putString(text);
    put16(0);  // no creation data
    const std::uint16_t count = static_cast<std::uint16_t>(itemCount() + 1);
    std::memcpy(reinterpret_cast<std::uint8_t*>(words_.data()) + kItemCountOffset, &count, 2);
}

std::uint16_t DialogTemplate::itemCount() const {
    std::uint16_t count = 0;
    std::memcpy(&count, reinterpret_cast<const std::uint8_t*>(words_.data()) + kItemCountOffset, 2);
    return count;
}

void DialogTemplate::put16(std::uint32_t value) {
    if (bytes_ + 2 > words_.size() * 4) words_.push_back(0);
    auto* bytes = reinterpret_cast<std::uint8_t*>(words_.data());
    bytes[bytes_] = static_cast<std::uint8_t>(value);
    bytes[bytes_ + 1] = static_cast<std::uint8_t>(value >> 8);
    bytes_ += 2;
}

void DialogTemplate::put32(std::uint32_t value) {
    put16(value & 0xFFFF);
    put16(value >> 16);
}

// ASCII widened to UTF-16, then the terminating zero.
void DialogTemplate::putString(const char* text) {
    for (const char* c = text; c != nullptr && *c != '\0'; ++c) put16(static_cast<unsigned char>(*c));
    put16(0);
}

void DialogTemplate::alignTo4() {
    while (bytes_ % 4 != 0) put16(0);
}

}  // namespace vexa::platform
