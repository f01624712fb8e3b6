#pragma once
// A scene node whose geometry is solid 3D text: the string's glyphs extruded along z,
// coloured, set on the baseline, aligned, scaled and placed.
#include "platform/text/font_description.h"
#include "platform/text/text_backend.h"
#include "scene/scene_node.h"

namespace vexa {

class TextNode : public SceneNode {
public:
    TextNode();

    void setText(const char16_t* text) { platform::copyText(text_, text); }
    void setText(const char* text) { platform::copyText(text_, text); }
    void setFontName(const char* name) { platform::setFaceName(font_, name); }
    // 0 -> 400 (normal), 1 -> 700 (bold), 2 -> 900 (black); other indices keep the weight.
    void setFontWeight(int index);
    void setTextScale(float scale) { textScale_ = scale; }
    void setExtrusion(float extrusion) { extrusion_ = extrusion; }
    void setTextOffset(float x, float y, float z) { textOffset_ = {x, y, z}; }
    void setTextRotation(float x, float y, float z) { textRotation_ = {x, y, z}; }
    void setTextColour(float r, float g, float b, float a);
    void setAlignment(std::int32_t alignment) { alignment_ = alignment; }
    // The font services buildText uses; the platform's own unless told otherwise.
    void setTextBackend(platform::TextBackend& backend) { backend_ = &backend; }

    // Fills the still-empty geometry (a second call changes nothing). A vertex ends at
    // rotate((p + shift) * s) + offset with s = text scale * 0.78: before the rotation the
    // lowest point lies on y = 0 and the lowest z on z = 0; centred text moves left by half
    // its width, right-aligned text by all of it.
    void buildText();

    // Without a material the letter is drawn untextured in white (its vertex colour is
    // the node's colour).
    void render(float progress, const Matrix& world, GraphicsDevice& device, Effect* effect,
                const ComputeTarget& target) override;

    const char16_t* text() const { return text_; }
    const platform::FontDescription& font() const { return font_; }
    std::int32_t alignment() const { return alignment_; }

    // The horizontal part of the alignment shift for a mesh spanning [minX, maxX].
    static float alignmentShift(std::int32_t alignment, float minX, float maxX);

private:
    platform::TextBackend* backend_ = &platform::platformTextBackend();
    char16_t text_[platform::kTextCapacity] = {};
    platform::FontDescription font_;
    Vector3 textOffset_;
    Vector3 textRotation_;
    float colour_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float textScale_ = 0.0f;
    float extrusion_ = 0.0f;
    std::int32_t alignment_ = 0;
};

}  // namespace vexa
