#pragma once
// A copy of another image moved to a position, optionally mirrored top to bottom; the title
// cards use the mirrored copy as a reflection.
#include "scene/text/image.h"

namespace vexa {

class PlacedImage : public Image {
public:
    PlacedImage(std::uint32_t width, std::uint32_t height) : Image(width, height) {}

    void setSource(const Image* source) { source_ = source; }
    // The centre of the copy as fractions, x from the left and y from the bottom.
    void setPosition(float x, float y) {
        position_[0] = x;
        position_[1] = y;
    }
    void setMirrored(bool mirrored) { mirrored_ = mirrored ? 1 : 0; }

    // Fills the texels from the source, which must be filled first.
    void compose();

    // The destination of the copy's top-left texel (may lie outside the image).
    void origin(std::int32_t& x0, std::int32_t& y0) const;

private:
    std::uint8_t mirrored_ = 0;
    float position_[2] = {0.5f, 0.5f};
    float size_[2] = {1.0f, 1.0f};
    const Image* source_ = nullptr;
};

}  // namespace vexa
