#include "scene/gpu_bridge.h"

#include "scene/scene_node.h"

namespace vexa {

NodeMesh::NodeMesh(GraphicsDevice& device, VertexProgram* vertexProgram, const SceneNode& node)
    : device_(device), vertexProgram_(vertexProgram), node_(node) {}

bool NodeMesh::create() { return true; }

void NodeMesh::bind() { (void)vertexProgram_; }

void NodeMesh::draw() {
    if (node_.triangleCount() != 0)
        device_.drawIndexed(node_.triangleCount() * 3u);
    else
        device_.draw(node_.vertexCount());
}

}  // namespace vexa
