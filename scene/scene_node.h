#pragma once
// The base of every node of a scene tree. A node carries CPU geometry (filled by the builders
// in scene/geometry.h), an optional material, and the mesh `create` makes from the geometry.
// `create` runs once per path at start-up; `render` once per path, pass and frame.
#include <cstdint>

#include "gpu/graphics_device.h"
#include "gpu/mesh.h"
#include "gpu/texture.h"
#include "scene/geometry.h"
#include "scene/matrix.h"

namespace vexa {

class Effect;
class Material;
class VertexProgram;

// The node is the geometry source of its own mesh.
class SceneNode : public MeshGeometry {
public:
    SceneNode() = default;
    virtual ~SceneNode();
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    // Geometry as the mesh reads it; the counts are reported as 16-bit values.
    const std::uint16_t* indexData() const override { return geometry_.indices; }
    std::uint16_t triangleCount() const override { return static_cast<std::uint16_t>(geometry_.triangleCount); }
    const Vertex* vertexData() const override { return geometry_.vertices; }
    std::uint16_t vertexCount() const override { return static_cast<std::uint16_t>(geometry_.vertexCount); }

    // Input layouts are made against `vertexProgram` (the PBR effect's).
    virtual void create(GraphicsDevice& device, const VertexProgram* vertexProgram);
    // progress 0..1 inside the scene; world is the parent's world matrix; effect may be null.
    virtual void render(float progress, const Matrix& world, GraphicsDevice& device, Effect* effect,
                        const ComputeTarget& target);

    void setMaterial(Material* material) { material_ = material; }
    Material* material() const { return material_; }
    NodeMesh* mesh() const { return mesh_; }

    NodeGeometry& geometry() { return geometry_; }
    const NodeGeometry& geometry() const { return geometry_; }

    // The sphere around the node's own vertices, made with its mesh.
    const Vector3& boundsCentre() const { return boundsCentre_; }
    float boundsRadius() const { return boundsRadius_; }

protected:
    // True when a pass that culls (scene/visibility.h) cannot see the node's mesh under `world`.
    bool outOfSight(const Matrix& world) const;
    void measureBounds();

    NodeGeometry geometry_;
    Material* material_ = nullptr;  // not owned
    NodeMesh* mesh_ = nullptr;      // owned
    Vector3 boundsCentre_;
    float boundsRadius_ = 0.0f;
};

}  // namespace vexa
