#pragma once
// A procedural shape: plane, box, sphere, torus or cylinder, built once by `buildShape` from
// the node's size, segment counts, offset and rotation.
#include <cstdint>

#include "scene/scene_node.h"

namespace vexa {

enum ShapeType : std::uint32_t {
    ShapePlane = 0,
    ShapeBox = 1,
    ShapeSphere = 2,
    ShapeTorus = 3,
    ShapeCylinder = 4,
};

class ShapeNode : public SceneNode {
public:
    // Without a material the node sets its own colour and switches the textures off.
    void render(float progress, const Matrix& world, GraphicsDevice& device, Effect* effect,
                const ComputeTarget& target) override;

    void setShapeType(std::uint32_t type) { shapeType_ = type; }
    void setShapeOffset(const Vector3& v) { shapeOffset_ = v; }
    void setShapeRotation(const Vector3& v) { shapeRotation_ = v; }
    void setSize(const Vector3& v) { size_ = v; }
    void setColour(float r, float g, float b, float a);
    void setRadius(float radius) { size_.x = radius; }
    void setRadii(float x, float y) { size_.x = x, size_.y = y; }
    void setSegments(std::int32_t x, std::int32_t y, std::int32_t z);
    void setSphereSegments(std::uint32_t segments) { sphereSegments_ = segments; }
    void setSidesAndRings(std::uint32_t sides, std::uint32_t rings) { sides_ = sides, rings_ = rings; }
    void buildShape();

    std::uint32_t shapeType() const { return shapeType_; }
    const Vector3& size() const { return size_; }
    const float* colour() const { return colour_; }
    const Vector3& shapeOffset() const { return shapeOffset_; }
    const Vector3& shapeRotation() const { return shapeRotation_; }

private:
    void buildPlane();
    void buildBox();
    void buildSphere();
    void buildTorus();
    void buildCylinder();

    std::uint32_t shapeType_ = ShapeBox;
    Vector3 shapeOffset_;
    Vector3 shapeRotation_;
    Vector3 size_;
    float colour_[4] = {};
    std::int32_t segments_[3] = {10, 10, 10};
    std::uint32_t sphereSegments_ = 20;
    std::uint32_t sides_ = 20;
    std::uint32_t rings_ = 20;
};

}  // namespace vexa
