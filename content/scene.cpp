/*
 * Adds materials to a scene and answers lookups by walking its lists and comparing pointers.
 */
#include "content/scene.h"

namespace vexa {

PhongMaterial* Scene::makeMaterial(const char* label) {
    auto material = std::make_unique<PhongMaterial>();
    // Taken before the move empties `material`; it stays valid as the list grows.
    PhongMaterial* raw = material.get();
    materials_.push_back({std::move(material), label});
    return raw;
}

const char* Scene::label(const SceneNode* node) const {
    for (const LabelledNode& n : nodes_)
        if (n.node.get() == node) return n.label.c_str();
    return "";
}

const SceneNode* Scene::nodeWithVertices(const void* vertexData) const {
    // Without this test null would match the first node whose vertexData() is null.
    if (!vertexData) return nullptr;
    for (const LabelledNode& n : nodes_)
        if (n.node->vertexData() == vertexData) return n.node.get();
    return nullptr;
}

const char* Scene::label(const Material* material) const {
    for (const LabelledMaterial& m : materials_)
        if (m.material.get() == material) return m.label.c_str();
    return "";
}

}  // namespace vexa
