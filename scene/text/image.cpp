#include "scene/text/image.h"

#include <cstring>

#include "runtime/memory.h"

namespace vexa {

Image::Image(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {
    pixels_ = static_cast<std::uint32_t*>(allocate(arrayBytes(arrayBytes(width, height), 4)));
}

Image::~Image() { deallocate(pixels_); }

void Image::clearPixels() {
    if (pixels_) std::memset(pixels_, 0, static_cast<std::size_t>(texelCount()) * 4);
}

}  // namespace vexa
