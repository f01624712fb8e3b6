#pragma once
// Solid 3D text from flattened glyph outlines: a front cap at z = 0, a back cap at
// z = -extrusion and side walls between them, each with its own normals.
//
// The mesh comes out in the winding of the platform mesh generators (counter-clockwise
// seen from outside, so (b - a) x (c - a) points outward); it is appended to a node with
// the winding flipped, like every generated mesh.
#include "scene/geometry.h"
#include "platform/text/text_backend.h"

namespace vexa {

// Removes what a tessellator and the side walls cannot use: repeated points, points on a
// straight line between their neighbours, and contours with no area left.
void cleanOutline(platform::TextOutline& outline);

// Builds the solid from a cleaned outline and the triangles that fill it. Returns false
// (and leaves `mesh` empty) when the result would not fit 16-bit indices or the
// tessellation does not belong to the outline.
bool extrudeOutline(const platform::TextOutline& outline, const platform::Tessellation& fill, float extrusion,
                    platform::GeneratedMesh& mesh);

// The whole chain with a text backend: its own mesh generator if it has one, else outlines,
// cleaning, tessellation and extrusion. `deviation` is passed to the outline flattening
// (0: finest).
bool buildTextMesh(platform::TextBackend& backend, const platform::FontDescription& font, const char16_t* text,
                   float deviation, float extrusion, platform::GeneratedMesh& mesh);

}  // namespace vexa
