#pragma once
// The font services the text objects need, behind one small interface so that scene code
// never sees a font library: measuring and rasterising a line of text into one coverage
// byte per pixel, the flattened outlines of a string's glyphs, and the triangulation that
// fills them (or, where the platform has one, a ready-made extruded mesh). The base class
// answers "nothing" to everything (an empty text, no outline), which is what the
// presentation shows when no font system is available.
//
// Linux: FreeType + fontconfig + the GLU tessellator (platform/freetype). Windows: GDI
// and D3DXCreateTextW.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/generated_mesh.h"
#include "platform/text/font_description.h"

namespace vexa::platform {

// The size of a line of text as the rasteriser lays it out: the sum of the glyph advances
// and the cell height, both in whole pixels.
struct TextExtent {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// One coverage byte per pixel (0 untouched, 255 fully covered), rows from the top.
struct CoverageBitmap {
    std::uint8_t* bytes = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct OutlinePoint {
    float x = 0.0f;
    float y = 0.0f;
};

// The flattened outlines of a string: closed contours whose closing point is not repeated,
// in units of the font's cell height, y up, the baseline at y = 0 and the first glyph's
// origin at x = 0, later glyphs moved along +x by the advances before them.
struct TextOutline {
    std::vector<OutlinePoint> points;
    std::vector<std::uint32_t> contourEnds;  // one past the last point of each contour
};

// Triangles that fill an outline under the non-zero winding rule. `points` starts as a
// copy of the outline's points; the tessellator appends any crossing points it needs.
struct Tessellation {
    std::vector<OutlinePoint> points;
    std::vector<std::uint32_t> indices;  // three per triangle, all in one orientation
};

class TextBackend {
public:
    virtual ~TextBackend() = default;

    // GetTextExtentPoint32: advances summed without kerning, and the cell height.
    virtual bool measureText(const FontDescription&, const char16_t* /*text*/, TextExtent&) { return false; }
    // TextOutW in white on black: the cell's top-left corner at (x, y); glyphs outside the
    // bitmap are clipped; coverage only ever grows.
    virtual bool drawText(const FontDescription&, const char16_t* /*text*/, std::int32_t /*x*/, std::int32_t /*y*/,
                          CoverageBitmap&) {
        return false;
    }
    // Glyph outlines flattened so that no curve strays more than `deviation` from its
    // chords; 0 asks for the finest useful flattening, 1 / (units per em).
    virtual bool outlineText(const FontDescription&, const char16_t* /*text*/, float /*deviation*/, TextOutline&) {
        return false;
    }
    virtual bool tessellate(const TextOutline&, Tessellation&) { return false; }
    // A whole extruded text mesh from a platform generator (D3DXCreateTextW on Windows), in
    // the generator winding. The default declines, and the text is then built from
    // outlineText and tessellate by the platform-neutral extrusion.
    virtual bool generateTextMesh(const FontDescription&, const char16_t* /*text*/, float /*deviation*/,
                                  float /*extrusion*/, GeneratedMesh&) {
        return false;
    }
    // The family that the description actually resolves to (after any fallback).
    virtual bool resolvedFaceName(const FontDescription&, char* /*name*/, std::size_t /*capacity*/) { return false; }
    // The scenes are built and no text mesh is made again: a backend may let go of what it
    // keeps for mesh generation (the Windows one forbids its on-demand Direct3D 9 device).
    virtual void endMeshGeneration() {}
};

// The platform's own backend, which text objects use unless given another (tests give
// fakes). Chosen at build time: defined by the text library the program links,
// platform/freetype on Linux, platform/gdi on Windows.
TextBackend& platformTextBackend();

}  // namespace vexa::platform
