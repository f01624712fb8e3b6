#include "scene/text/text_image.h"

#include "runtime/memory.h"
#include "platform/text/text_backend.h"
#include "scene/text/truncation.h"

namespace vexa {
namespace {

// Truncates toward zero like the colour conversion always did; values outside a byte
// (a colour above 1 or below 0) are clamped instead of wrapping.
std::uint8_t toByte(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<std::uint8_t>(value);
}

}  // namespace

TextImage::TextImage(std::uint32_t width, std::uint32_t height) : Image(width, height) {
    font_.quality = platform::kQualityClearType;
}

void TextImage::setColour(float r, float g, float b, float a) {
    colour_[0] = r;
    colour_[1] = g;
    colour_[2] = b;
    colour_[3] = a;
}

std::int32_t TextImage::fontHeight(float heightScale, std::uint32_t width) {
    return truncateToInt(heightScale * static_cast<float>(width));
}

void TextImage::textOrigin(float positionX, float positionY, std::uint32_t width, std::uint32_t height, std::int32_t cx,
                           std::int32_t cy, std::int32_t& x, std::int32_t& y) {
    // The halves are integer divisions; the outer conversions truncate toward zero.
    x = truncateToInt(positionX * static_cast<float>(width) - static_cast<float>(cx / 2));
    y = truncateToInt((1.0f - positionY) * static_cast<float>(height) - static_cast<float>(cy / 2));
}

void TextImage::renderText() {
    clearPixels();
    const std::uint32_t count = texelCount();
    if (count == 0) return;

    font_.height = fontHeight(heightScale_, width());
    font_.italic = italic_ == 1 ? 1 : 0;

    // The backend writes coverage rows from the top, so the picture needs no row mirroring.
    platform::CoverageBitmap coverage;
    coverage.bytes = static_cast<std::uint8_t*>(allocate(count));
    coverage.width = width();
    coverage.height = height();
    if (coverage.bytes) {
        platform::TextBackend& backend = *backend_;
        platform::TextExtent extent;
        if (backend.measureText(font_, text_, extent)) {
            std::int32_t x = 0, y = 0;
            textOrigin(position_[0], position_[1], width(), height(), extent.width, extent.height, x, y);
            backend.drawText(font_, text_, x, y, coverage);
        }
    }

    const std::uint8_t r = toByte(colour_[0] * 255.0f);
    const std::uint8_t g = toByte(colour_[1] * 255.0f);
    const std::uint8_t b = toByte(colour_[2] * 255.0f);
    std::uint8_t* texel = bytes();
    for (std::uint32_t k = 0; k < count; ++k, texel += 4) {
        const float c = coverage.bytes ? coverage.bytes[k] : 0.0f;
        texel[0] = r;
        texel[1] = g;
        texel[2] = b;
        texel[3] = toByte(colour_[3] * c);
    }
    deallocate(coverage.bytes);
}

}  // namespace vexa
