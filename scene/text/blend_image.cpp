/*
 * Composes one image over another, texel by texel, with integer arithmetic. compose turns the
 * opacity into a byte once and passes it to blendTexel for each texel.
 */
#include "scene/text/blend_image.h"

namespace vexa {

std::uint8_t BlendImage::opacityByte(float opacity) {
    const float scaled = opacity * 255.0f;
    // Written as a negated comparison so that NaN gives 0 too.
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<std::uint8_t>(scaled);
}

void BlendImage::blendTexel(const std::uint8_t* overlay, const std::uint8_t* base, std::uint8_t opacityByte,
                            std::uint8_t* result) {
    // Shifting by 8 divides by 256, so a fully opaque overlay at full opacity weighs 254.
    const std::int32_t alpha = (static_cast<std::int32_t>(overlay[3]) * opacityByte) >> 8;
    // With alpha 254, base 100 and overlay 200 give 100 + (25400 >> 8) = 199; swapped, the shift
    // rounds down to -100 and gives exactly 100.
    for (int c = 0; c < 3; ++c) {
        const std::int32_t difference = static_cast<std::int32_t>(overlay[c]) - base[c];
        std::int32_t value = base[c] + ((difference * alpha) >> 8);  // arithmetic shift
        if (value < 0) value = 0;
        if (value > 255) value = 255;
        result[c] = static_cast<std::uint8_t>(value);
    }
    result[3] = static_cast<std::uint8_t>(alpha > base[3] ? alpha : base[3]);
}

void BlendImage::compose() {
    // Cleared first, so each early return below leaves an empty image.
    clearPixels();
    if (!overlay_ || !base_) return;
    const std::uint32_t count = texelCount();
    if (count == 0 || overlay_->texelCount() == 0 || base_->texelCount() == 0) return;
    if (overlay_->width() != width() || overlay_->height() != height() || base_->width() != width() ||
        base_->height() != height())
        return;

    const std::uint8_t a = opacityByte(opacity_);
    const std::uint8_t* over = overlay_->bytes();
    const std::uint8_t* under = base_->bytes();
    std::uint8_t* out = bytes();
    for (std::uint32_t k = 0; k < count; ++k) blendTexel(over + 4 * k, under + 4 * k, a, out + 4 * k);
}

}  // namespace vexa
