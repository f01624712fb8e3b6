#pragma once
// One line of text rasterised into an image: every texel carries the text colour and the
// glyph coverage becomes its alpha.
#include "platform/text/font_description.h"
#include "platform/text/text_backend.h"
#include "scene/text/image.h"

namespace vexa {

class TextImage : public Image {
public:
    TextImage(std::uint32_t width, std::uint32_t height);

    void setText(const char16_t* text) { platform::copyText(text_, text); }
    void setText(const char* text) { platform::copyText(text_, text); }
    void setFontName(const char* name) { platform::setFaceName(font_, name); }
    void setHeightScale(float scale) { heightScale_ = scale; }
    // The centre of the text as fractions of the image, x from the left, y from the bottom.
    void setPosition(float x, float y) {
        position_[0] = x;
        position_[1] = y;
    }
    void setColour(float r, float g, float b, float a);

    // The font services renderText uses; the platform's own unless told otherwise.
    void setTextBackend(platform::TextBackend& backend) { backend_ = &backend; }
    // Fills the texels from the settings above.
    void renderText();

    const char16_t* text() const { return text_; }
    const platform::FontDescription& font() const { return font_; }

    // Where renderText puts the top-left corner of a text of the given extent.
    static void textOrigin(float positionX, float positionY, std::uint32_t width, std::uint32_t height, std::int32_t cx,
                           std::int32_t cy, std::int32_t& x, std::int32_t& y);
    // The font height for a height scale: the fraction of the image width, truncated.
    static std::int32_t fontHeight(float heightScale, std::uint32_t width);

private:
    platform::TextBackend* backend_ = &platform::platformTextBackend();
    char16_t text_[platform::kTextCapacity] = {};
    platform::FontDescription font_;
    float position_[2] = {0.5f, 0.5f};
    float colour_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::uint32_t italic_ = 0;
    float heightScale_ = 0.0f;
};

}  // namespace vexa
