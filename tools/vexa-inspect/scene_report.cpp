#include "tools/vexa-inspect/scene_report.h"

#include <set>
#include <string>

#include "scene/repeat_node.h"
#include "scene/shape_node.h"
#include "scene/transform_node.h"
#include "tools/vexa-inspect/draw_capture.h"

namespace vexa::inspect {

namespace {

std::string vec(const Vector3& v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", v.x, v.y, v.z);
    return text;
}

const char* shapeName(std::uint32_t type) {
    static const char* const names[] = {"plane", "box", "sphere", "torus", "cylinder"};
    return type < 5 ? names[type] : "unknown shape";
}

std::string describe(const Scene& scene, const SceneNode& node) {
    char text[256];
    if (auto* camera = dynamic_cast<const Camera*>(&node)) {
        std::snprintf(text, sizeof text, "Camera, field of view %g, position %s -> %s", camera->fieldOfView(),
                      vec(camera->positionAt(0)).c_str(), vec(camera->positionAt(1)).c_str());
    } else if (auto* light = dynamic_cast<const Light*>(&node)) {
        std::snprintf(text, sizeof text, "Light, position %s, rotation %s, spot angle %g",
                      vec(light->position()).c_str(), vec(light->rotation()).c_str(), light->spotAngle());
    } else if (auto* group = dynamic_cast<const GroupNode*>(&node)) {
        std::snprintf(text, sizeof text, "GroupNode, %u children", group->childCount());
    } else if (dynamic_cast<const TransformNode*>(&node)) {
        std::snprintf(text, sizeof text, "TransformNode");
    } else if (auto* repeat = dynamic_cast<const RepeatNode*>(&node)) {
        std::snprintf(text, sizeof text, "RepeatNode, copies %u to %u%s%s", repeat->first(),
                      repeat->count() ? repeat->count() - 1 : 0, repeat->cumulative() ? ", cumulative" : "",
                      repeat->seed() ? (", seed " + std::to_string(repeat->seed())).c_str() : "");
    } else if (auto* shape = dynamic_cast<const ShapeNode*>(&node)) {
        std::snprintf(text, sizeof text, "ShapeNode %s, %u vertices, %u triangles", shapeName(shape->shapeType()),
                      node.vertexCount(), node.triangleCount());
    } else {
        std::snprintf(text, sizeof text, "geometry node, %u vertices, %u triangles", node.vertexCount(),
                      node.triangleCount());
    }
    std::string line = text;
    if (node.material()) line += std::string(", material ") + scene.label(node.material());
    return line;
}

void printNode(std::FILE* out, const Scene& scene, const SceneNode* node, int depth, std::set<const SceneNode*>& seen) {
    if (!node) return;
    const bool shared = !seen.insert(node).second;
    std::fprintf(out, "%*s%s: %s%s\n", 2 * depth + 2, "", scene.label(node), describe(scene, *node).c_str(),
                 shared ? " (shared, shown again)" : "");
    if (auto* group = dynamic_cast<const GroupNode*>(node)) {
        for (std::uint32_t i = 0; i < group->childCount(); ++i) printNode(out, scene, group->child(i), depth + 1, seen);
    } else if (auto* transform = dynamic_cast<const TransformNode*>(node)) {
        printNode(out, scene, transform->child(), depth + 1, seen);
    } else if (auto* repeat = dynamic_cast<const RepeatNode*>(node)) {
        printNode(out, scene, repeat->child(), depth + 1, seen);
    }
}

}  // namespace

void printSceneTree(std::FILE* out, const Scene& scene) {
    std::set<const SceneNode*> seen;
    printNode(out, scene, scene.root, 0, seen);
}

void printPassCounts(std::FILE* out, Scene& scene) {
    struct Pass {
        const char* name;
        std::uint32_t width, height;
    };
    for (const Pass& pass : {Pass{"shadow pass", 2048, 2048}, Pass{"G-buffer pass", 1920, 1080}}) {
        const PassCapture capture = capturePass(scene, 0.0f, pass.width, pass.height);
        std::fprintf(out, "  %s: %zu meshes drawn, %llu triangles submitted (%u geometry nodes rendered)\n",
                     pass.name, capture.draws.size(), static_cast<unsigned long long>(capture.triangles()),
                     capture.worldSets);
    }
}

}  // namespace vexa::inspect
