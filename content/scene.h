#pragma once
// One built scene: its root group and the nodes and materials it is made of. The scene owns
// them; nodes point to each other without ownership and may be shared by several parents.
#include <memory>
#include <string>
#include <vector>

#include "gpu/phong_material.h"
#include "scene/camera.h"
#include "scene/group_node.h"
#include "scene/light.h"

namespace vexa {

class Scene {
public:
    explicit Scene(std::string title) : title_(std::move(title)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // A new node of the scene, labelled as the builders name it ("R1", "H", ...).
    template <typename Node>
    Node* make(const char* label) {
        auto node = std::make_unique<Node>();
        Node* raw = node.get();
        nodes_.push_back({std::move(node), label});
        return raw;
    }
    PhongMaterial* makeMaterial(const char* label);

    const std::string& title() const { return title_; }
    // The label a builder gave the node, or "" for a node of another scene.
    const char* label(const SceneNode* node) const;
    const char* label(const Material* material) const;
    // The node of this scene whose vertex array starts at `vertexData`, or null; this is how
    // a recorded draw is traced back to its node.
    const SceneNode* nodeWithVertices(const void* vertexData) const;

    GroupNode* root = nullptr;
    Camera* camera = nullptr;
    Light* light = nullptr;

private:
    struct LabelledNode {
        std::unique_ptr<SceneNode> node;
        std::string label;
    };
    struct LabelledMaterial {
        std::unique_ptr<Material> material;
        std::string label;
    };
    std::string title_;
    std::vector<LabelledNode> nodes_;
    std::vector<LabelledMaterial> materials_;
};

}  // namespace vexa
