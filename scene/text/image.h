#pragma once
// CPU images of 32-bit texels: red, green, blue and alpha bytes in this memory order, rows
// from top to bottom. The title cards are built from these and uploaded once.
#include <cstdint>

namespace vexa {

class GraphicsDevice;
class Texture;

class Image {
public:
    Image(std::uint32_t width, std::uint32_t height);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // Null when the texels could not be allocated; every operation then leaves the image empty.
    std::uint32_t* pixels() { return pixels_; }
    const std::uint32_t* pixels() const { return pixels_; }
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(pixels_); }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(pixels_); }
    // Width x height, or 0 for an image without texels.
    std::uint32_t texelCount() const { return pixels_ ? width_ * height_ : 0; }

    // Makes the image's RGBA8 texture from its texels (once they are filled); the image owns
    // it. Null when the texture cannot be created. A second call replaces the first texture.
    Texture* toTexture(GraphicsDevice& device);
    Texture* texture() const { return texture_; }

protected:
    void clearPixels();

private:
    std::uint32_t* pixels_ = nullptr;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    Texture* texture_ = nullptr;  // owned
};

}  // namespace vexa
