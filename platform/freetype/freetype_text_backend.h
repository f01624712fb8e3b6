#pragma once
// The text backend on Linux: faces found through fontconfig (with the stand-ins of
// font_fallbacks.h), rasterised and outlined by FreeType, filled by the GLU tessellator.
#include <cstdint>
#include <string>

#include "platform/text/text_backend.h"

namespace vexa::platform {

// The face a description resolves to.
struct ResolvedFace {
    std::string family;  // the family that matched (the requested one or a stand-in)
    std::string file;
    int index = 0;
    bool standIn = false;  // true when the requested family itself is not installed
};

// Resolves with fontconfig; false only when fontconfig offers no scalable font at all.
bool resolveFace(const char* faceName, std::int32_t weight, bool italic, ResolvedFace& face);

class FreeTypeTextBackend : public TextBackend {
public:
    FreeTypeTextBackend();
    ~FreeTypeTextBackend() override;
    FreeTypeTextBackend(const FreeTypeTextBackend&) = delete;
    FreeTypeTextBackend& operator=(const FreeTypeTextBackend&) = delete;

    bool measureText(const FontDescription& font, const char16_t* text, TextExtent& extent) override;
    bool drawText(const FontDescription& font, const char16_t* text, std::int32_t x, std::int32_t y,
                  CoverageBitmap& target) override;
    bool outlineText(const FontDescription& font, const char16_t* text, float deviation, TextOutline& outline) override;
    bool tessellate(const TextOutline& outline, Tessellation& result) override;
    bool resolvedFaceName(const FontDescription& font, char* name, std::size_t capacity) override;

private:
    struct Face;
    struct PixelMetrics;
    Face* openFace(const FontDescription& font);
    bool setPixelSize(Face& face, std::int32_t height, PixelMetrics& metrics);

    static constexpr int kCachedFaces = 8;
    void* library_ = nullptr;  // FT_Library, kept out of this header
    Face* faces_[kCachedFaces] = {};
    int faceCount_ = 0;
};

// Fills an outline with GLU's tessellator under the non-zero winding rule.
bool tessellateWithGlu(const TextOutline& outline, Tessellation& result);

}  // namespace vexa::platform
