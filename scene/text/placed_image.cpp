#include "scene/text/placed_image.h"

#include "scene/text/truncation.h"

namespace vexa {

void PlacedImage::origin(std::int32_t& x0, std::int32_t& y0) const {
    x0 = truncateToInt((position_[0] - size_[0] * 0.5f) * static_cast<float>(width()));
    y0 = truncateToInt(((1.0f - position_[1]) - size_[1] * 0.5f) * static_cast<float>(height()));
}

void PlacedImage::compose() {
    clearPixels();
    if (!source_ || texelCount() == 0 || source_->texelCount() == 0) return;

    const std::int64_t W = width(), H = height();
    const std::int64_t SW = source_->width(), SH = source_->height();
    std::int32_t x0 = 0, y0 = 0;
    origin(x0, y0);
    const std::int32_t dw = truncateToInt(static_cast<float>(SW) * size_[0]);
    const std::int32_t dh = truncateToInt(static_cast<float>(SH) * size_[1]);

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
