/*
 * Owns a block of 32-bit texels and one GPU texture made from them on request, and releases both
 * in the destructor.
 */
#include "scene/text/image.h"

#include <cstring>

#include "gpu/texture.h"
#include "runtime/memory.h"

namespace vexa {

Image::Image(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {
    pixels_ = static_cast<std::uint32_t*>(allocate(arrayBytes(arrayBytes(width, height), 4)));
}

Image::~Image() {
    deallocate(pixels_);
    delete texture_;
}

Texture* Image::toTexture(GraphicsDevice& device) {
    // Pointers returned by an earlier call are invalid from here on.
    delete texture_;
    texture_ = new Texture(device);
    return texture_->create(width_, height_, FormatRgba8Unorm, 0, pixels_) ? texture_ : nullptr;
}

void Image::clearPixels() {
    if (pixels_) std::memset(pixels_, 0, static_cast<std::size_t>(texelCount()) * 4);
}

}  // namespace vexa
