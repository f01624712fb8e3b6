/*
 * Prints a scene in two ways: as an indented tree of its nodes, and as counts of what its passes
 * submit. The tree comes from walking the nodes recursively and describing each by its dynamic
 * type, leaving out settings that have their default value. The counts come from recording a
 * render at progress 0 for each pass size, then grouping the recorded draws by node.
 */
#include "tools/vexa-inspect/scene_report.h"

#include <map>
#include <set>
#include <string>

#include "scene/repeat_node.h"
#include "scene/shape_node.h"
#include "scene/transform_node.h"
#include "tools/vexa-inspect/draw_capture.h"

#if VEXA_HAVE_SCENE_TEXT
#include "scene/text/text_node.h"
#endif

namespace vexa::inspect {

namespace {

std::string vec(const Vector3& v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", v.x, v.y, v.z);
    return text;
}

// Exact comparison is intended: these find values left at their default, not values close to it.
bool isZero(const Vector3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }
bool isOne(const Vector3& v) { return v.x == 1 && v.y == 1 && v.z == 1; }

// ", name (x, y, z)" unless the vector has its default value.
std::string field(const char* name, const Vector3& v, bool defaultOne = false) {
    // Scales default to one and other vectors to zero, so `defaultOne` picks which value counts as
    // unset and yields an empty string.
    if (defaultOne ? isOne(v) : isZero(v)) return "";
    return std::string(", ") + name + " " + vec(v);
}

const char* shapeName(std::uint32_t type) {
    static const char* const names[] = {"plane", "box", "sphere", "torus", "cylinder"};
    // The bound equals the length of the table, so an unlisted type gets a fallback text instead
    // of reading past the end.
    return type < 5 ? names[type] : "unknown shape";
}

#if VEXA_HAVE_SCENE_TEXT
// The node must already be known to be a TextNode, as the cast is unchecked; `describe` tests that
// first. Each UTF-16 unit outside ASCII becomes one question mark, so a character stored as a
// surrogate pair shows as two.
std::string textOf(const SceneNode& node) {
    std::string out;
    for (const char16_t* c = static_cast<const TextNode&>(node).text(); *c; ++c)
        out += *c < 128 ? static_cast<char>(*c) : '?';
    return out;
}
#endif

// Builds the one-line description by trying each node type in turn, ending with a generic line for
// other geometry. The strings made for the format arguments live until the end of each snprintf
// call, so passing their c_str() is valid.
std::string describe(const Scene& scene, const SceneNode& node) {
    char text[256];
    if (auto* camera = dynamic_cast<const Camera*>(&node)) {
        std::snprintf(text, sizeof text, "Camera, field of view %g, position %s -> %s, rotation %s -> %s",
                      camera->fieldOfView(), vec(camera->positionAt(0)).c_str(), vec(camera->positionAt(1)).c_str(),
                      vec(camera->rotationAt(0)).c_str(), vec(camera->rotationAt(1)).c_str());
    } else if (auto* light = dynamic_cast<const Light*>(&node)) {
        std::snprintf(text, sizeof text, "Light, position %s, rotation %s, spot angle %g",
                      vec(light->position()).c_str(), vec(light->rotation()).c_str(), light->spotAngle());
    } else if (auto* group = dynamic_cast<const GroupNode*>(&node)) {
        std::snprintf(text, sizeof text, "GroupNode, %u children%s", group->childCount(),
                      field("rotation", group->rotation()).c_str());
    } else if (auto* transform = dynamic_cast<const TransformNode*>(&node)) {
        std::snprintf(text, sizeof text, "TransformNode%s%s%s", field("translation", transform->translation()).c_str(),
                      field("rotation", transform->rotation()).c_str(),
                      field("scale", transform->scale(), true).c_str());
    } else if (auto* repeat = dynamic_cast<const RepeatNode*>(&node)) {
        const std::string seed = repeat->seed() ? ", seed " + std::to_string(repeat->seed()) : "";
        // With first 2 and count 10 this prints "draws copies 2 to 9 of 10". The test also guards
        // the subtraction: a count of 0 goes to the other branch, so `count - 1` cannot wrap.
        if (repeat->first() < repeat->count())
            std::snprintf(text, sizeof text, "RepeatNode, draws copies %u to %u of %u", repeat->first(),
                          repeat->count() - 1, repeat->count());
        else
            std::snprintf(text, sizeof text, "RepeatNode, draws none of %u", repeat->count());
        // Joined as a string rather than in the fixed buffer, since up to four vectors with their
        // names can follow.
        std::string line = std::string(text) + (repeat->cumulative() ? ", cumulative" : "") + seed +
                           field("step translation", repeat->stepTranslation()) +
                           field("step rotation", repeat->stepRotation()) +
                           field("step scale", repeat->stepScale(), true) +
                           field("jitter", repeat->translationJitter());
        return line;
    } else if (auto* shape = dynamic_cast<const ShapeNode*>(&node)) {
        std::snprintf(text, sizeof text, "ShapeNode %s, size %s, %u vertices, %u triangles%s%s",
                      shapeName(shape->shapeType()), vec(shape->size()).c_str(), node.vertexCount(),
                      node.triangleCount(), field("offset", shape->shapeOffset()).c_str(),
                      field("rotation", shape->shapeRotation()).c_str());
#if VEXA_HAVE_SCENE_TEXT
    } else if (dynamic_cast<const TextNode*>(&node)) {
        std::snprintf(text, sizeof text, "TextNode \"%s\", %u vertices, %u triangles", textOf(node).c_str(),
                      node.vertexCount(), node.triangleCount());
#endif
    } else {
        std::snprintf(text, sizeof text, "geometry node, %u vertices, %u triangles", node.vertexCount(),
                      node.triangleCount());
    }
    std::string line = text;
    if (node.material()) line += std::string(", material ") + scene.label(node.material());
    return line;
}

// Prints a node and then its subtree. A node reachable by several paths is printed in full each
// time and marked from the second time on; `seen` only drives that mark and does not stop the
// recursion, so the tree must have no cycles.
void printNode(std::FILE* out, const Scene& scene, const SceneNode* node, int depth, std::set<const SceneNode*>& seen) {
    if (!node) return;
    const bool shared = !seen.insert(node).second;
    // The star takes the indent width from the arguments: 2 spaces for the root, 8 at depth 3.
    std::fprintf(out, "%*s%s: %s%s\n", 2 * depth + 2, "", scene.label(node), describe(scene, *node).c_str(),
                 shared ? " (shared, shown again)" : "");
    // Only these three types have children to follow; other nodes end the branch.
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
    // Fresh for each call, so the shared mark refers to repeats within this scene alone.
    std::set<const SceneNode*> seen;
    printNode(out, scene, scene.root, 0, seen);
}

void printPassCounts(std::FILE* out, Scene& scene) {
    struct Pass {
        const char* name;
        std::uint32_t width, height;
    };
    // The passes differ here only in target size; anything else about the two counts follows from
    // how the nodes react to it.
    for (const Pass& pass : {Pass{"shadow pass", 2048, 2048}, Pass{"G-buffer pass", 1920, 1080}}) {
        const PassCapture capture = capturePass(scene, 0.0f, pass.width, pass.height);
        std::fprintf(out, "  %s: %zu meshes drawn, %llu triangles submitted (%u geometry nodes rendered)\n", pass.name,
                     capture.draws.size(), static_cast<unsigned long long>(capture.triangles()), capture.worldSets);
        // Draws per node, in the order the nodes first draw.
        std::map<const SceneNode*, int> counts;
        // The map is sorted by address, which can change between runs, so the order of first
        // appearance is kept separately.
        std::vector<const SceneNode*> order;
        // A node's count starts at 0 on first access, so it joins `order` exactly once. Draws A,
        // B, A give the order A, B with counts 2 and 1.
        for (const CapturedDraw& d : capture.draws)
            if (counts[d.node]++ == 0) order.push_back(d.node);
        std::string line = "    draws per node:";
        for (const SceneNode* node : order)
            line += std::string(" ") + scene.label(node) + " " + std::to_string(counts[node]);
        // A pass that drew nothing gets no per-node line.
        if (!order.empty()) std::fprintf(out, "%s\n", line.c_str());
    }
}

}  // namespace vexa::inspect
