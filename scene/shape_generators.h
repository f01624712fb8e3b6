#pragma once
// Generators of the curved primitives, centred on the origin with smooth outward normals and
// faces whose cross product points outward (append them with the winding flip).
// The sphere's poles and the axes of torus and cylinder lie on z.
#include <cstdint>

#include "scene/geometry.h"

namespace vexa {

// slices around z, stacks from pole to pole; empty below 2 slices or 2 stacks.
platform::GeneratedMesh generateSphere(float radius, std::uint32_t slices, std::uint32_t stacks);

// A tube of radius `innerRadius` around a circle of radius `outerRadius` in the xy plane;
// `sides` segments around the tube, `rings` around z; empty below 3 of either.
platform::GeneratedMesh generateTorus(float innerRadius, float outerRadius, std::uint32_t sides, std::uint32_t rings);

// From z = -length/2 (radius1) to +length/2 (radius2), capped at both ends; `slices` around
// z, `stacks` along it; empty below 3 slices or 1 stack.
platform::GeneratedMesh generateCylinder(float radius1, float radius2, float length, std::uint32_t slices,
                                         std::uint32_t stacks);

}  // namespace vexa
