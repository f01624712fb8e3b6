#pragma once
// The text backend on Windows: GDI measures and rasterises in a memory device context (a
// bitmap compatible with it is monochrome, so coverage is 0 or 255 and edges are hard),
// and D3DXCreateTextW on the auxiliary Direct3D 9 device makes extruded text meshes.
#include "platform/text/text_backend.h"

namespace vexa::platform {

class GdiTextBackend : public TextBackend {
public:
    bool measureText(const FontDescription& font, const char16_t* text, TextExtent& extent) override;
    bool drawText(const FontDescription& font, const char16_t* text, std::int32_t x, std::int32_t y,
                  CoverageBitmap& target) override;
    // Creates the auxiliary device on first use when the program has not; declines (and the
    // text stays empty) once it has been released or when it cannot be made.
    bool generateTextMesh(const FontDescription& font, const char16_t* text, float deviation, float extrusion,
                          GeneratedMesh& mesh) override;
    bool resolvedFaceName(const FontDescription& font, char* name, std::size_t capacity) override;

    // Forbids the on-demand device after the scenes are built (the driver's release).
    void endMeshGeneration() override { meshGenerationOver_ = true; }

private:
    bool meshGenerationOver_ = false;
};

}  // namespace vexa::platform
