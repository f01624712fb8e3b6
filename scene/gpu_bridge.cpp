/*
 * Submits a scene node's geometry to the graphics device, reading the node's counts afresh at each
 * draw, with three indices per triangle.
 */
#include "scene/gpu_bridge.h"

#include "scene/scene_node.h"

namespace vexa {

NodeMesh::NodeMesh(GraphicsDevice& device, VertexProgram* vertexProgram, const SceneNode& node)
    : device_(device), vertexProgram_(vertexProgram), node_(node) {}

bool NodeMesh::create() { return true; }

void NodeMesh::bind() { (void)vertexProgram_; }

void NodeMesh::draw() {
    device_.drawMesh(*this, node_.triangleCount() * 3u, node_.vertexCount());
}

}  // namespace vexa
