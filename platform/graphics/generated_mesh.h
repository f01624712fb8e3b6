#pragma once
// A mesh as a generator produces it: 24-byte vertices (position, normal) and 16-bit faces
// whose cross product points outward. The scene's shape generators make them, and so do
// the platform's where it has its own (the extruded text of the Windows text backend).
#include <cstdint>
#include <vector>

namespace vexa::platform {

struct GeneratedVertex {
    float position[3];
    float normal[3];
};
struct GeneratedMesh {
    std::vector<GeneratedVertex> vertices;
    std::vector<std::uint16_t> indices;  // three per face
    std::uint32_t faceCount() const { return static_cast<std::uint32_t>(indices.size() / 3); }
};

}  // namespace vexa::platform
