#pragma once
// One image laid over another: the overlay's alpha, scaled by the opacity, moves each colour
// channel of the base toward the overlay's, in integer steps of 1/256.
#include "scene/text/image.h"

namespace vexa {

class BlendImage : public Image {
public:
    BlendImage(std::uint32_t width, std::uint32_t height) : Image(width, height) {}

    void setOverlay(const Image* overlay) { overlay_ = overlay; }
    void setBase(const Image* base) { base_ = base; }
    void setOpacity(float opacity) { opacity_ = opacity; }

    // Fills the texels from overlay and base, which must be filled first and have this
    // image's size; without both (or with another size) the image stays empty.
    void compose();

    // One texel of the blend, bytes in red, green, blue, alpha order.
    static void blendTexel(const std::uint8_t* overlay, const std::uint8_t* base, std::uint8_t opacityByte,
                           std::uint8_t* result);
    // The opacity as the byte the blend scales with: trunc(opacity x 255), clamped.
    static std::uint8_t opacityByte(float opacity);

private:
    const Image* overlay_ = nullptr;
    const Image* base_ = nullptr;
    float opacity_ = 1.0f;
};

}  // namespace vexa
