#include "scene/text/placed_image.h"

namespace vexa {
namespace {

// Truncation toward zero that stays defined for values no image coordinate reaches.
std::int32_t truncated(float value) {
    if (!(value == value)) return 0;
    if (value > 1.0e9f) return 1000000000;
    if (value < -1.0e9f) return -1000000000;
    return static_cast<std::int32_t>(value);
}

}  // namespace

void PlacedImage::origin(std::int32_t& x0, std::int32_t& y0) const {
    x0 = truncated((position_[0] - size_[0] * 0.5f) * static_cast<float>(width()));
    y0 = truncated(((1.0f - position_[1]) - size_[1] * 0.5f) * static_cast<float>(height()));
}

void PlacedImage::compose() {
    clearPixels();
    if (!source_ || texelCount() == 0 || source_->texelCount() == 0) return;

    const std::int64_t W = width(), H = height();
    const std::int64_t SW = source_->width(), SH = source_->height();
    std::int32_t x0 = 0, y0 = 0;
    origin(x0, y0);
    const std::int32_t dw = truncated(static_cast<float>(SW) * size_[0]);
    const std::int32_t dh = truncated(static_cast<float>(SH) * size_[1]);

    const std::uint32_t* src = source_->pixels();
    std::uint32_t* dst = pixels();
    for (std::int32_t j = 0; j < dh; ++j) {
        const std::int64_t y = static_cast<std::int64_t>(y0) + j;
        if (y < 0) continue;
        if (y >= H) break;
        // The source row and column are exact integer quotients: a floating-point
        // SH * (j / H) lands one short for some rows (798 of 1080 gives 797), which
        // would repeat a row instead of copying the image as it is.
        std::int64_t v = SH * j / H;
        if (mirrored_) v = SH - v - 1;
        if (v < 0 || v >= SH) continue;  // only a copy larger than its source gets here
        for (std::int32_t i = 0; i < dw; ++i) {
            const std::int64_t x = static_cast<std::int64_t>(x0) + i;
            if (x < 0) continue;
            if (x >= W) break;
            const std::int64_t u = SW * i / W;
            if (u >= SW) break;
            dst[y * W + x] = src[v * SW + u];
        }
    }
}

}  // namespace vexa
